#include "Rtp/StreamStartingRtpMessageHandlerFactory.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// A stream's retriever over one connection's DTLS contexts.
class ConnectionRetrieverSource final : public IDtlsContextRetrieverSource {
public:
    ConnectionRetrieverSource(std::shared_ptr<const rtcp::IDtlsContextRetrieverFactory> factory,
                              std::shared_ptr<const dtls::IDtlsContextManager> dtlsContextManager)
        : factory_(std::move(factory)), dtlsContextManager_(std::move(dtlsContextManager)) {}

    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia) const override {
        return factory_->CreateDtlsContextRetriever(dtlsContextManager_, streamSdpMedia);
    }

private:
    const std::shared_ptr<const rtcp::IDtlsContextRetrieverFactory> factory_;
    const std::shared_ptr<const dtls::IDtlsContextManager> dtlsContextManager_;
};

}  // namespace

StreamStartingRtpMessageHandlerFactory::StreamStartingRtpMessageHandlerFactory(
    std::shared_ptr<const RtpBufferToPipelinePayloadConverter> converter,
    std::shared_ptr<const rtcp::IDtlsContextRetrieverFactory> dtlsContextRetrieverFactory,
    std::shared_ptr<const IRtpStreamSourceFactory> rtpStreamSourceFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory, std::shared_ptr<logging::Logger> logger)
    : converter_(std::move(converter)),
      dtlsContextRetrieverFactory_(std::move(dtlsContextRetrieverFactory)),
      rtpStreamSourceFactory_(std::move(rtpStreamSourceFactory)),
      disposableFactory_(std::move(disposableFactory)),
      logger_(std::move(logger)) {}

std::shared_ptr<StreamStartingRtpMessageHandler>
StreamStartingRtpMessageHandlerFactory::CreateStreamStartingRtpMessageHandler(
    const std::shared_ptr<sdp::Sdp>& /*sdp*/,
    const std::shared_ptr<const stun::StunConnectionCollection>& /*stunConnectionCollection*/,
    const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<logging::Logger>& /*logger*/) const {
    return std::make_shared<StreamStartingRtpMessageHandler>(
        converter_, std::make_shared<ConnectionRetrieverSource>(dtlsContextRetrieverFactory_, dtlsContextManager),
        timerFactory, rtpStreamSourceFactory_, disposableFactory_, logger_);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
