#include "Webrtc/MessageHandlerManagersFactory.h"

#include <utility>

namespace tavrin {
namespace webrtc {
namespace {

class RtpEntry final : public IRtpMessageHandlerManager {
public:
    explicit RtpEntry(std::shared_ptr<protocol::rtp::IConnectionMessageHandlers> handlers)
        : handlers_(std::move(handlers)) {}

    void HandleMessage(const memory::Buffer2View<uint8_t*>& packet,
                       const std::shared_ptr<network::ISocketReaderWriter>& socket,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) override {
        handlers_->HandleRtpMessage(packet, socket, addresses);
    }

private:
    const std::shared_ptr<protocol::rtp::IConnectionMessageHandlers> handlers_;
};

class RtcpEntry final : public IRtcpMessageHandlerManager {
public:
    explicit RtcpEntry(std::shared_ptr<protocol::rtp::IConnectionMessageHandlers> handlers)
        : handlers_(std::move(handlers)) {}

    void HandleMessage(const memory::Buffer2View<const uint8_t*>& packet,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addresses) override {
        handlers_->HandleRtcpMessage(packet, addresses);
    }

private:
    const std::shared_ptr<protocol::rtp::IConnectionMessageHandlers> handlers_;
};

}  // namespace

MessageHandlerManagersFactory::MessageHandlerManagersFactory(
    std::shared_ptr<const protocol::rtp::ConnectionMessageHandlersFactory> connectionMessageHandlersFactory)
    : connectionMessageHandlersFactory_(std::move(connectionMessageHandlersFactory)) {}

IMessageHandlerManagersFactory::Managers MessageHandlerManagersFactory::CreateManagers(
    const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger) const {
    Managers managers;
    managers.connection = connectionMessageHandlersFactory_->CreateConnectionMessageHandlers(
        stunConnectionCollection, dtlsContextManager, timerFactory, timeSeriesBuilderFactory, logger);
    managers.rtp = std::make_shared<RtpEntry>(managers.connection);
    managers.rtcp = std::make_shared<RtcpEntry>(managers.connection);
    return managers;
}

}  // namespace webrtc
}  // namespace tavrin
