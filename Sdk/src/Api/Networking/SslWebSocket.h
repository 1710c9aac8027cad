#pragma once

#include "Api/Networking/IWebSocket.h"
#include "Api/Networking/SslWebSocketSettings.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadFactory.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace networking {

// A secure WebSocket client (wss only) for one URI, on websocketpp over Boost.Asio TLS. Each connection
// runs its own event loop on one worker thread; every event is raised there. The server's certificate
// chain and host name are verified; TLS 1.2 is the minimum. Answers server pings, and pings a server that
// stays silent, closing when that ping goes unanswered.
class SslWebSocket : public IWebSocket {
public:
    static constexpr const char* kSecureWebSocketProtocol = "wss:";
    static constexpr std::chrono::seconds kDefaultConnectionOpenTimeout{15};
    static constexpr int kSslInitializationFailed = 999;
    static constexpr int kConnectFailed = 1000;
    static constexpr int kConnectionFailed = 1001;
    static constexpr int kDisconnectFailed = 1002;

    using Settings = SslWebSocketSettings;

    SslWebSocket(const std::string& uri, const boost::optional<uint32_t>& connectionOpenTimeoutSeconds,
                 std::shared_ptr<const protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier,
                 const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                 std::shared_ptr<const environment::ITimeProvider> timeProvider,
                 std::shared_ptr<const threading::ThreadFactory> threadFactory, std::shared_ptr<logging::Logger> logger,
                 Settings settings = Settings());
    ~SslWebSocket() override;

    SslWebSocket(const SslWebSocket&) = delete;
    SslWebSocket& operator=(const SslWebSocket&) = delete;

    void Print(std::ostream* stream) const override;
    void Connect() override;
    void Disconnect() override;
    bool IsOpen() const override;
    bool IsClosed() const override;
    std::unique_ptr<disposable::IDisposable> RegisterOpenEventHandler(
        const OpenEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterMessageEventHandler(
        const MessageEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(
        const ErrorEventHandler::InternalDelegateType& listener) override;
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(
        const ClosedEventHandler::InternalDelegateType& listener) override;
    bool Send(const std::string& message) override;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace networking
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
