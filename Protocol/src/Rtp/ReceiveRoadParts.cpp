#include "Rtp/ReceiveRoadParts.h"

#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpAuthenticationTagCalculatorFactory.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtp/Parsing/RtpHeaderReader.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpKeychainFactory.h"
#include "Rtp/RtpMessageToPipelinePayloadConverter.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"

namespace tavrin {
namespace protocol {
namespace rtp {

std::shared_ptr<RtpBufferToPipelinePayloadConverter> ReceiveRoadParts::CreateRtpBufferConverter(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider) {
    return std::make_shared<RtpBufferToPipelinePayloadConverter>(
        std::make_shared<parsing::RtpHeaderReader>(), parsing::RtpMessageReaderFactory().CreateRtpReader(),
        std::make_shared<RtpMessageToPipelinePayloadConverter>(timeProvider), bufferFactory);
}

std::shared_ptr<RtpStreamSourceFactory> ReceiveRoadParts::CreateRtpStreamSourceFactory(
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<RtpStreamSourceFactory::StatisticsManager>& originStatistics,
    const std::shared_ptr<logging::Logger>& logger) {
    return std::make_shared<RtpStreamSourceFactory>(
        bufferFactory, std::make_shared<pipeline::PayloadFactory>(), timeProvider,
        std::make_shared<RtpKeychainFactory>(std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory)),
        originStatistics, logger);
}

std::shared_ptr<rtcp::RtcpBufferToPipelinePayloadConverter> ReceiveRoadParts::CreateRtcpBufferConverter(
    const rtcp::parsing::RtcpMessageReaderFactory& readers, const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider) {
    return std::make_shared<rtcp::RtcpBufferToPipelinePayloadConverter>(
        readers.GetEncryptedMessageReader(), readers.GetDecryptedCompoundMessageReader(),
        std::make_shared<rtcp::RtcpMessageToPipelinePayloadConverter>(readers.GetDecryptedCompoundMessageWriter(),
                                                                      timeProvider),
        bufferFactory);
}

std::shared_ptr<rtcp::RtcpSourceFactory> ReceiveRoadParts::CreateRtcpSourceFactory(
    const rtcp::parsing::RtcpMessageReaderFactory& readers, const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger) {
    return std::make_shared<rtcp::RtcpSourceFactory>(
        bufferFactory, std::make_shared<pipeline::PayloadPipelineFactory2<rtcp::RtcpPayloadFlow>>(logger),
        std::make_shared<rtcp::PipelinePayloadToRtcpMessageConverter>(readers.GetDecryptedCompoundMessageReader()),
        std::make_shared<rtcp::RtcpAuthenticationTagCalculatorFactory>(bufferFactory),
        std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory),
        std::make_shared<RtpPayloadCryptographerFactory>(bufferFactory), readers.GetEncryptedMessageReader(),
        readers.GetIndexWriter(), timeProvider, logger);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
