/*
 * Builds the chain of filters that takes one stream out of the MPEG-TS demultiplexer and ends by
 * rendering it into a source shared by address and kind. A builder carries one timestamp tracker,
 * so the chains it creates are rebased against common state. Video is cut into NAL units,
 * inspected, fragmented and RTP-encoded, while other media goes through the AAC decoder. The last
 * filter of either chain renders into the source that MpegTsSocketMediaSourceProvider keeps for
 * the configured address, which is the same source the tail sources of that address attach to.
 */
#include "Media/MpegTs/MpegTsDemultiplexerToRtpProcessingFilterFactory.h"

#include "Media/Audio/AacAudioDecoder.h"
#include "Media/Audio/AudioNielsenID3TagsExtractorFilter.h"
#include "Media/Audio/OpusSampleRateCompatibilityCheckFilter.h"
#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/MpegTs/DepacketizerFilter.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceAddressProvider.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceProvider.h"
#include "Media/ProcessedStreamFactory.h"
#include "Media/Video/H264AccessUnitDetector.h"
#include "Media/Video/H264AnnexBDepackagerFilter.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264NalUnitTypeFilter.h"
#include "Media/Video/H264PayloadFragmentizer.h"
#include "Media/Video/H264SupplementalEnhancementInformationExtractionFilter.h"
#include "Media/Video/H264TimestampsContinuityLoggingFilter.h"
#include "Media/Video/H264VideoInfoReader.h"
#include "Media/Video/VideoDiscontinuitiesHealingFilter.h"
#include "Video/VideoInfoGeneratingFilter.h"

#include "Common/Logging/Logger.h"
#include "Pipeline/DynamicSinkSinglethreadedFilter.h"
#include "Pipeline/GenericFilter.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadPipelineFilter.h"
#include "Pipeline/PredecessorBasedPayloadDurationDetectionStrategy.h"
#include "Pipeline/RtpTimestampConversionStrategy.h"
#include "Pipeline/RtpTimestampsRebasingFilter.h"
#include "Pipeline/RtpTimestampsTracker.h"
#include "Protocol/Sdp/SdpDefaults.h"

#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

// MPEG-TS timestamps tick at 90 kHz, so 90000 ticks make one second. The tracker and the audio
// timestamp conversion have to use the same rate.
constexpr uint32_t kMpegTsClockRate = 90000;

}  // namespace

// The tracker is made here and not in Create, so that the audio and video chains of one builder
// share it. The factory must already be owned by a shared_ptr, as shared_from_this() requires.
std::shared_ptr<IDemultiplexerProcessingFilterBuilder> MpegTsDemultiplexerToRtpProcessingFilterFactory::CreateBuilder()
    const {
    return std::make_shared<Builder>(
        shared_from_this(),
        std::make_shared<pipeline::RtpTimestampsTracker>(payloadFactory_, timeProvider_, kMpegTsClockRate, logger_));
}

// The order of the vector is the order of processing, so a filter may rely on what those before it
// did. Any media type other than kVideo takes the audio branch.
std::shared_ptr<pipeline::ISharedPayloadFilter> MpegTsDemultiplexerToRtpProcessingFilterFactory::Builder::Create(
    const pipeline::PayloadIdentifier& identifier, const pipeline::MediaType& mediaType,
    const pipeline::MediaProtocol& /*protocol*/) const {
    const MpegTsDemultiplexerToRtpProcessingFilterFactory& factory = *factory_;
    const std::shared_ptr<logging::Logger>& logger = factory.logger_;
    const bool video = mediaType == pipeline::MediaType::kVideo;
    std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> filters;
    // Video adds nine filters and audio up to four to the two common ones, so the capacities are
    // 11 and 6; without the Nielsen factory an audio chain holds five.
    filters.reserve(video ? 11 : 6);
    filters.push_back(std::make_shared<DepacketizerFilter>(factory.bufferFactory_, factory.payloadFactory_,
                                                           factory.timeProvider_, logger, identifier));
    filters.push_back(std::make_shared<pipeline::RtpTimestampsRebasingFilter>(
        tracker_, std::make_shared<pipeline::PredecessorBasedPayloadDurationDetectionStrategy>(), logger));
    if (video) {
        // The access unit detector and the info reader get a parser each, while the NAL unit type
        // filter and the SEI filter share the third one.
        const auto detectorParser = factory.h264BitStreamParserFactory_->Create();
        const auto readerParser = factory.h264BitStreamParserFactory_->Create();
        const auto nalUnitParser = factory.h264BitStreamParserFactory_->Create();
        filters.push_back(std::make_shared<video::H264AnnexBDepackagerFilter>(
            factory.bufferFactory_, factory.payloadFactory_, factory.h264AnnexBParsingIteratorFactory_, logger));
        filters.push_back(std::make_shared<video::VideoInfoGeneratingFilter>(
            factory.bufferFactory_, factory.payloadFactory_,
            std::make_shared<video::H264VideoInfoReader>(
                logger, readerParser, std::make_shared<video::H264AccessUnitDetector>(logger->Clone(), detectorParser)),
            logger));
        filters.push_back(std::make_shared<video::VideoDiscontinuitiesHealingFilter>(logger));
        // The set is a blacklist of one type: access unit delimiters are removed and other NAL
        // units stay. It comes after the info reader, whose access unit detector still sees the
        // delimiters.
        filters.push_back(std::make_shared<video::H264NalUnitTypeFilter>(
            nalUnitParser, logger,
            std::unordered_set<video::H264NalUnitType>{video::H264NalUnitType::kAccessUnitDelimiter},
            video::H264NalUnitTypeFilteringMode::kBlacklist));
        filters.push_back(std::make_shared<video::H264TimestampsContinuityLoggingFilter>(logger));
        filters.push_back(std::make_shared<video::H264SupplementalEnhancementInformationExtractionFilter>(
            nalUnitParser, factory.ancillaryDataManagerFactory_, logger));
        // Fragmenting has to precede RTP encoding, because a NAL unit can be larger than one RTP
        // packet may be.
        filters.push_back(
            std::make_shared<video::H264PayloadFragmentizer>(factory.payloadFactory_, factory.bufferFactory_));
        filters.push_back(
            factory.processedStreamFactory_->CreateRtpEncoderFilter(protocol::sdp::SdpDefaults::kH264PayloadType));
    } else {
        filters.push_back(std::make_shared<audio::AacAudioDecoder>(
            factory.bufferFactory_, factory.payloadFactory_, logger,
            std::make_shared<pipeline::RtpTimestampConversionStrategy>(kMpegTsClockRate, logger)));
        filters.push_back(std::make_shared<audio::OpusSampleRateCompatibilityCheckFilter>(logger));
        // Nielsen extraction is optional: with a null factory the chain goes straight from the
        // sample rate check to rendering.
        if (factory.nielsenWatermarkExtractorFactory_) {
            filters.push_back(std::make_shared<audio::AudioNielsenID3TagsExtractorFilter>(
                factory.nielsenWatermarkExtractorFactory_, factory.ancillaryDataManagerFactory_, factory.bufferFactory_,
                logger));
        }
    }
    // This throws when no address is configured, so no chain is returned without a source to
    // render into.
    const std::string& address = factory.mpegTsSocketMediaSourceAddressProvider_->GetSourceAddress();
    MpegTsSocketMediaSourceProvider& sources = *factory.mpegTsSocketMediaSourceProvider_;
    std::shared_ptr<MediaSourceRenderDeviceAdapter> source;
    {
        // The flag and the map must be of the same kind, since each flag guards its own map. The
        // inner braces release the flag right after the lookup, so other threads do not wait while
        // the pipeline is put together.
        const MpegTsSocketMediaSourceProvider::Lock lock(video ? sources.GetVideoFlag() : sources.GetAudioFlag());
        source = sources.GetOrCreateMediaSource(video ? sources.GetVideoSources() : sources.GetAudioSources(), address);
    }
    // The lambda holds the source by shared pointer, which keeps it alive as long as the filter.
    // The payload is rendered first and then passed on, so a sink attached behind the chain
    // receives it too.
    filters.push_back(std::make_shared<pipeline::GenericFilter>(
        [source](pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
            source->Render(payload);
            sink(payload);
        },
        "MPEG-TS payloads rendering"));
    return std::make_shared<pipeline::PayloadPipelineFilter>(
        filters, factory.payloadPipelineFactory_, std::make_shared<pipeline::DynamicSinkSinglethreadedFilter>());
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
