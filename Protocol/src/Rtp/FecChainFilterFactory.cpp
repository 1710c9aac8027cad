#include "Protocol/Rtp/FecChainFilterFactory.h"

#include "Common/Memory/BufferFactory.h"
#include "Rtp/AbsoluteSendTimeStampingFilter.h"
#include "Rtp/Fec/FecEncoder.h"
#include "Rtp/Fec/FecEncodingStrategyFactory.h"
#include "Rtp/Fec/FecHeaderReader.h"
#include "Rtp/Fec/FecMaskArray.h"
#include "Rtp/Fec/FecMessageReader.h"
#include "Rtp/Fec/FecPayloadGenerator.h"
#include "Rtp/Fec/FecPayloadWithAssociatePayloadsFactory.h"
#include "Rtp/Parsing/ExtendedPayloadBuilderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"
#include "Rtp/PayloadSequenceNumberToHeaderExtensionFilter.h"
#include "Rtp/RtpHeaderExtensionMapFromSdp.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using Flow = const std::shared_ptr<pipeline::Payload>&;

std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> ExtendedPayloadBuilders(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory) {
    return std::make_shared<parsing::ExtendedPayloadBuilderFactory>(bufferFactory, parsing::RtpHeaderExtensionWriter());
}

}  // namespace

std::shared_ptr<pipeline::ISharedPayloadFilter> FecChainFilterFactory::CreateSequenceNumberToHeaderExtensionFilter(
    const std::unordered_set<sdp::SdpRtpPayloadType>& encodedMediaPayloadTypes,
    const std::shared_ptr<sdp::SdpMedia>& media, const std::shared_ptr<const memory::BufferFactory>& bufferFactory) {
    const auto extensionMap = RtpHeaderExtensionMapFromSdp::Create(media);
    return std::make_shared<PayloadSequenceNumberToHeaderExtensionFilter<Flow>>(
        encodedMediaPayloadTypes, ExtendedPayloadBuilders(bufferFactory),
        parsing::RtpHeaderExtensionReaderFactory(extensionMap).GetHeaderExtensionReader(), extensionMap);
}

std::shared_ptr<pipeline::ISharedPayloadFilter> FecChainFilterFactory::CreateAbsoluteSendTimeStampingFilter(
    const std::shared_ptr<sdp::SdpMedia>& media, const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory, const std::shared_ptr<logging::Logger>& logger) {
    return std::make_shared<AbsoluteSendTimeStampingFilter<Flow>>(timeProvider, ExtendedPayloadBuilders(bufferFactory),
                                                                  logger, RtpHeaderExtensionMapFromSdp::Create(media));
}

std::shared_ptr<pipeline::ISharedPayloadFilter> FecChainFilterFactory::CreateFecEncoderFilter(
    double redundancyRatio, uint64_t minimumPayloadsToEncode, uint64_t minimumFramesToEncode,
    const sdp::SdpRtpPayloadType& redPayloadType, const sdp::SdpRtpPayloadType& ulpFecPayloadType,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory, const std::shared_ptr<logging::Logger>& logger) {
    const auto buffers = std::const_pointer_cast<memory::BufferFactory>(bufferFactory);
    const auto reader = std::make_shared<fec::FecMessageReader>(std::make_shared<fec::FecHeaderReader>());
    const fec::FecEncodingStrategyFactory strategies(
        buffers, reader, std::make_shared<fec::FecPayloadGenerator>(buffers),
        std::make_shared<fec::FecPayloadWithAssociatePayloadsFactory>(reader),
        std::make_shared<fec::FecMaskArrayFactory>(), logger);
    return std::make_shared<fec::FecEncoder<Flow>>(
        strategies.CreateFecEncodingStrategyForCreatingFecPacketsAtStreamOrigin(
            redundancyRatio, minimumPayloadsToEncode, minimumFramesToEncode, redPayloadType, ulpFecPayloadType));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
