/*
 * Assembles filters that mark the first and last fragments of coded video frames, giving each one
 * an analyzer per supported codec. The bit decoder and the VP8 and VP9 strategies are made once
 * with the factory and shared by the filters it creates. The H.264 parser, which takes the
 * caller's logger, and the analyzers are made anew on each call.
 */
#include "Media/Video/FragmentMarkerGeneratorFilterFactory.h"

#include "FragmentMarkerGeneratorFilter.h"
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"
#include "Media/Video/H264FragmentAnalyzer.h"
#include "Media/Video/H264StapASubNalUnitsVisitor.h"
#include "Vp8PayloadFragmentationStrategy.h"
#include "Vp9PayloadFragmentationStrategy.h"
#include "VpxFragmentAnalyzer.h"

#include "Common/Memory/BitReader.h"

namespace tavrin {
namespace media {
namespace video {

// Filters from separate calls use the same helper instances created here, so these must not hold
// state that belongs to one stream.
FragmentMarkerGeneratorFilterFactory::FragmentMarkerGeneratorFilterFactory(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      bitDecoder_(std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>()),
      vp8FragmentationStrategy_(std::make_shared<Vp8PayloadFragmentationStrategy>()),
      vp9FragmentationStrategy_(std::make_shared<Vp9PayloadFragmentationStrategy>()) {}

FragmentMarkerGeneratorFilterFactory::~FragmentMarkerGeneratorFilterFactory() = default;

std::shared_ptr<pipeline::ISharedPayloadFilter>
FragmentMarkerGeneratorFilterFactory::CreateFragmentMarkerGeneratorFilter(
    const std::unordered_map<protocol::sdp::SdpRtpPayloadType, pipeline::MediaProtocol>& payloadTypes,
    const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions,
    const std::shared_ptr<logging::Logger>& logger) const {
    // Both readers get the same bit decoder, so plain bits and Golomb codes are read by the same
    // rules.
    const auto parser =
        std::make_shared<H264BitStreamParser>(logger, std::make_shared<memory::BitReader>(logger, bitDecoder_),
                                              std::make_shared<GolombCodeReader>(logger, bitDecoder_));
    // The key is the media protocol, so a payload type mapped to anything but these three finds no
    // analyzer. VP8 and VP9 share one analyzer class and differ only in the strategy passed in.
    auto analyzers = std::make_shared<const FragmentMarkerGeneratorFilter::FragmentAnalyzers>(
        FragmentMarkerGeneratorFilter::FragmentAnalyzers{
            {pipeline::MediaProtocol::kVp8, std::make_shared<VpxFragmentAnalyzer>(vp8FragmentationStrategy_)},
            {pipeline::MediaProtocol::kVp9, std::make_shared<VpxFragmentAnalyzer>(vp9FragmentationStrategy_)},
            {pipeline::MediaProtocol::kH264,
             std::make_shared<H264FragmentAnalyzer>(
                 logger, parser, std::make_shared<H264StapASubNalUnitsVisitor>(bufferFactory_, logger))}});
    return std::make_shared<FragmentMarkerGeneratorFilter>(bufferFactory_, payloadFactory_, payloadTypes,
                                                           std::move(analyzers), fecOptions, logger);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
