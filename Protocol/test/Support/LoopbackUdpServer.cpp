/*
 * Builds a real network server from its factories by hand and runs it for the lifetime of the
 * object. The constructor works from the bottom up: logger, strands, UDP and TCP socket factories,
 * then the managers for timers, connections, resolvers and acceptors, and last the server, which
 * it starts. CreateSocket then asks the running server for a UDP socket, and the destructor stops
 * the server and waits for it to finish. The test services supply the thread, future, disposable
 * and event handler factories shared by these parts.
 */
#include "ProtocolTest/LoopbackUdpServer.h"

#include "Common/Environment/NotifyOnDestructionTimerDecoratorFactory.h"
#include "Common/Environment/TimerManagerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AcceptorManagerFactory.h"
#include "Common/Network/BoostTcpStreamFactory.h"
#include "Common/Network/ConnectionManagerFactory.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/NotifyOnDestructionAcceptorDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionResolverDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionSocketDecoratorFactory.h"
#include "Common/Network/ResolverManagerFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/SocketFactory.h"
#include "Common/Network/TcpSocketFactory.h"
#include "Common/Network/UdpSocketFactory.h"
#include "Common/OS/PlatformServices.h"
#include "Common/System/Checks.h"
#include "Common/Threading/StrandFactory.h"

#include <boost/asio/ip/address_v4.hpp>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

LoopbackUdpServer::LoopbackUdpServer() {
    auto logger = std::make_shared<logging::Logger>("LoopbackUdpServer", boost::none, false);
    // Only the timer manager factory is given this cast pointer; the other parts take the pointer
    // from the services as it is. Both refer to the same object.
    auto eventHandlerFactory = std::const_pointer_cast<event::EventHandlerFactory>(services_.eventHandlerFactory);
    // Shared by the UDP socket factory and the connection decorator factory further down.
    auto singleRegistration =
        std::make_shared<const event::SingleRegistrationEventHandlerFactory>(services_.disposableFactory);
    // UDP and TCP sockets take their strands from this same factory.
    auto strandFactory = std::make_shared<const threading::StrandFactory>(services_.threadFactory, logger);
    auto udpSocketFactory =
        std::make_shared<network::UdpSocketFactory>(std::nullopt, std::make_shared<const memory::BufferFactory>(),
                                                    strandFactory, services_.eventHandlerFactory, singleRegistration);
    // Plain TCP connections (no certificate for TLS).
    auto tcpSocketFactory = std::make_shared<network::TcpSocketFactory>(
        nullptr,
        std::make_shared<const network::BoostTcpStreamFactory>(os::PlatformServices::CreateTlsContextFactory()),
        std::make_shared<const memory::BufferFactory>(), strandFactory, services_.threadFactory,
        services_.disposableFactory, services_.eventHandlerFactory, logger);
    // Joins both transports behind one factory, which is all the server factory sees of them.
    auto socketFactory = std::make_shared<network::SocketFactory>(udpSocketFactory, tcpSocketFactory);
    // Each of the four manager factories from here on is paired with its own decorator factory,
    // and both get the same future factory. A replacement for that factory has to reach every
    // pair.
    auto timerManagerFactory = std::make_shared<environment::TimerManagerFactory>(
        services_.futureFactory,
        std::make_shared<environment::NotifyOnDestructionTimerDecoratorFactory>(services_.futureFactory),
        eventHandlerFactory);
    auto connectionManagerFactory = std::make_shared<network::ConnectionManagerFactory>(
        services_.futureFactory,
        std::make_shared<network::NotifyOnDestructionSocketDecoratorFactory>(
            services_.futureFactory, services_.eventHandlerFactory, singleRegistration),
        services_.eventHandlerFactory);
    auto resolverManagerFactory = std::make_shared<network::ResolverManagerFactory>(
        services_.futureFactory,
        std::make_shared<network::NotifyOnDestructionResolverDecoratorFactory>(services_.futureFactory,
                                                                               services_.eventHandlerFactory),
        services_.eventHandlerFactory);
    auto acceptorManagerFactory = std::make_shared<network::AcceptorManagerFactory>(
        services_.futureFactory,
        std::make_shared<network::NotifyOnDestructionAcceptorDecoratorFactory>(services_.futureFactory,
                                                                               services_.eventHandlerFactory),
        services_.eventHandlerFactory);
    // This factory is a local and goes when the constructor ends, while the server it makes stays
    // in the member.
    const network::ServerFactory serverFactory(1, services_.threadFactory, services_.futureFactory, socketFactory,
                                               timerManagerFactory, connectionManagerFactory, resolverManagerFactory,
                                               acceptorManagerFactory, services_.disposableFactory,
                                               services_.eventHandlerFactory, logger, false);
    server_ = serverFactory.CreateServer(boost::none);
    // Started here, so a test can ask for sockets as soon as the object exists.
    server_->Start();
}

LoopbackUdpServer::~LoopbackUdpServer() {
    // Stop has to come first, since WaitOnExit waits for an exit that nothing else here asks for.
    // The wait also keeps the members in place until the server has finished. After that the
    // server pointer is released before the services, because members are destroyed in reverse
    // order of declaration.
    server_->Stop();
    server_->WaitOnExit();
}

std::shared_ptr<network::ISocket> LoopbackUdpServer::CreateSocket() {
    std::shared_ptr<network::ISocket> socket;
    // The result comes back through the out parameter, and a false return fails the check with
    // this message, so a test does not have to look for a missing socket itself.
    TAVRIN_CHECK(
        server_->TryCreateUdpSocket(std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback()),
                                    network::UdpSocketOptions(), &socket),
        "No UDP socket on the loopback");
    // No pointer to the socket is kept in this object, so the test must hold the result for as
    // long as it needs the socket.
    return socket;
}

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
