/*
 * Stands in for a plain socket factory: it implements the same interface it consumes, so a caller
 * given this object in place of the inner one needs no change. Sockets come back in two ways,
 * through an out-pointer or through a completion handler, and each way has its private helper:
 * Decorate takes a socket, WrapTcpHandler takes a handler. All fields are const and set at
 * construction, and the creating methods are const too, so no call leaves a trace in the fields
 * for the next one.
 */
#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketFactory.h"
#include "Common/Network/ProtocolType.h"

#include <memory>
#include <set>
#include <string>

namespace tavrin {
namespace webrtc {

// Wraps the sockets an inner factory makes, for the transport protocols named, in throughput-
// calculating decorators whose log lines carry the name ("Actual", "Attempted").
class ThroughputCalculatingSocketDecoratorFactory
    : public network::ISocketFactory,
      public std::enable_shared_from_this<ThroughputCalculatingSocketDecoratorFactory> {
public:
    // The object has to be owned by a std::shared_ptr: std::enable_shared_from_this can only give
    // out references to an object that already has such an owner.
    ThroughputCalculatingSocketDecoratorFactory(
        const std::string& name, const std::set<network::ProtocolType>& protocols,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<const network::ISocketFactory>& innerFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::udp::endpoint& localEndpoint,
                            const network::UdpSocketOptions& options,
                            std::shared_ptr<network::ISocket>* socket) const override;
    bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::tcp::endpoint& remoteEndpoint,
                            const network::TcpSocketOptions& options,
                            std::shared_ptr<network::ISocket>* socket) const override;
    // When the factory is gone by the time the inner factory completes, the handler is not called.
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                              const boost::asio::ip::tcp::endpoint& remoteEndpoint,
                              const network::TcpSocketOptions& options,
                              TcpCreationHandlerType&& handler) const override;
    // This overload is for a TCP socket that already exists: it is moved in, so the caller must
    // not use it afterwards.
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>& ioService,
                              const network::TcpSocketOptions& options, environment::BoostTcpSocket&& socket,
                              TcpCreationHandlerType&& handler) const override;

private:
    // The protocol is passed separately so that it can be looked up in protocols_ without asking
    // the socket.
    std::shared_ptr<network::ISocket> Decorate(network::ProtocolType protocol,
                                               const std::shared_ptr<network::ISocket>& socket) const;
    // Consumes the caller's handler and returns one of the same type, which can therefore go to
    // the inner factory unchanged.
    TcpCreationHandlerType WrapTcpHandler(TcpCreationHandlerType&& handler) const;

    const std::string name_;
    // A set, so naming a protocol twice has no effect; an empty set names no protocol.
    const std::set<network::ProtocolType> protocols_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const network::ISocketFactory> innerFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
