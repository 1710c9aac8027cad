/*
 * Checks that SocketDispatcherFactory wraps what its inner factory makes in a SocketDispatcher,
 * for creation that returns at once and for creation that reports through a handler. The inner
 * factory stores the asynchronous handlers, so a test chooses when, and with which error and
 * socket, a creation completes. The wrapping is recognised by its printed text, in which the inner
 * socket's text is nested.
 */
#include "Common/Network/SocketDispatcherFactory.h"

#include "Common/Network/TcpSocketOptions.h"
#include "Environment/BoostTcpSocket.h"

#include "FakeSocket.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

#include <boost/asio/error.hpp>

namespace tavrin {
namespace network {
namespace {

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// Makes real UDP sockets and, for TCP, fake sockets or failures as the test asks; keeps the
// asynchronous callbacks for the test to complete.
class InnerSocketFactory : public ISocketFactory {
public:
    explicit InnerSocketFactory(test::SocketTestEnvironment& env) : env_(env) {}

    bool TryCreateUdpSocket(const std::shared_ptr<environment::IoService>& ioService,
                            const boost::asio::ip::udp::endpoint& localEndpoint, const UdpSocketOptions& options,
                            std::shared_ptr<ISocket>* socket) const override {
        *socket = env_.udpSocketFactory->CreateUdpSocket(ioService, localEndpoint, options, std::nullopt);
        return true;
    }
    bool TryCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                            const TcpSocketOptions&, std::shared_ptr<ISocket>* socket) const override {
        // The return comes before the assignment, so a refusal leaves the caller's pointer
        // untouched here. The test of the out parameter depends on this: a change seen there can
        // only come from the outer factory.
        if (!tcpSucceeds) {
            return false;
        }
        *socket = std::make_shared<test::FakeSocket>(env_);
        return true;
    }
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const boost::asio::ip::tcp::endpoint&,
                              const TcpSocketOptions&, TcpCreationHandlerType&& handler) const override {
        // Nothing completes by itself: the handler stays here until the test calls it, and its
        // index is the position of the creation call.
        pending.push_back(std::move(handler));
    }
    void AsyncCreateTcpSocket(const std::shared_ptr<environment::IoService>&, const TcpSocketOptions&,
                              environment::BoostTcpSocket&&, TcpCreationHandlerType&& handler) const override {
        pending.push_back(std::move(handler));
    }

    bool tcpSucceeds = true;
    // Mutable because the creation functions of the interface are const, yet have to store the
    // handlers.
    mutable std::vector<TcpCreationHandlerType> pending;

private:
    test::SocketTestEnvironment& env_;
};

class SocketDispatcherFactoryTest : public ::testing::Test {
protected:
    // Declared first because the initialisers below use it; it is also destroyed last, after the
    // factories that refer to it.
    test::SocketTestEnvironment env_;
    std::shared_ptr<InnerSocketFactory> inner_ = std::make_shared<InnerSocketFactory>(env_);
    std::shared_ptr<SocketDispatcherFactory> factory_ = std::make_shared<SocketDispatcherFactory>(
        env_.timeProvider, inner_, env_.services.producerConsumerThreadFactory, env_.services.eventHandlerFactory,
        env_.singleRegistrationEventHandlerFactory, std::make_shared<logging::Logger>("", boost::none, false));
    // Nothing listens or connects here, since the inner factory ignores the endpoint of a TCP
    // request.
    const boost::asio::ip::tcp::endpoint remote_{boost::asio::ip::address_v4::loopback(), 9};
};

TEST_F(SocketDispatcherFactoryTest, EverySocketComesWrappedInADispatcher) {
    std::shared_ptr<ISocket> udp;
    ASSERT_TRUE(factory_->TryCreateUdpSocket(
        env_.ioService, boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), 0), {}, &udp));
    const std::string printed = Printed(*udp);
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    // Local port 0 lets the system choose the port, so the full text can't be known beforehand.
    EXPECT_EQ(0u, printed.rfind("SocketDispatcher[UdpSocket[LocalEndpoint=", 0)) << printed;
    EXPECT_EQ(']', printed.back());

    std::shared_ptr<ISocket> tcp;
    ASSERT_TRUE(factory_->TryCreateTcpSocket(env_.ioService, remote_, {}, &tcp));
    // The fake prints its own fixed id, with type udp, even when it was requested as a TCP socket;
    // the dispatcher adds only its name and the brackets.
    EXPECT_EQ("SocketDispatcher[FakeSocket[SocketId[type=udp, port=40000]]]", Printed(*tcp));
}

TEST_F(SocketDispatcherFactoryTest, AFailingInnerFactoryLeavesTheOutParameterAlone) {
    inner_->tcpSucceeds = false;
    // The out parameter starts with a real socket, so both clearing it and replacing it would fail
    // the comparison. A null start would hide the clearing.
    auto before = std::make_shared<test::FakeSocket>(env_);
    std::shared_ptr<ISocket> out = before;
    EXPECT_FALSE(factory_->TryCreateTcpSocket(env_.ioService, remote_, {}, &out));
    EXPECT_EQ(before, out);
}

TEST_F(SocketDispatcherFactoryTest, AsynchronousCreationWrapsWhatArrivesAndPassesErrorsOn) {
    std::vector<std::pair<boost::system::error_code, std::shared_ptr<ISocket>>> results;
    auto record = [&results](const boost::system::error_code& error, const std::shared_ptr<ISocket>& socket) {
        results.emplace_back(error, socket);
    };
    factory_->AsyncCreateTcpSocket(env_.ioService, remote_, {}, record);
    factory_->AsyncCreateTcpSocket(env_.ioService, remote_, {}, record);
    // Both requests reached the inner factory and wait there, so the test can now complete them
    // one by one with different results.
    ASSERT_EQ(2u, inner_->pending.size());
    // A failed connect: no socket. A failed handshake: the socket is wrapped all the same.
    inner_->pending[0](boost::asio::error::connection_refused, nullptr);
    // The caller gets both the error and a socket here, so a handler must not take a non-null
    // socket as a sign of success.
    inner_->pending[1](boost::asio::error::eof, std::make_shared<test::FakeSocket>(env_));
    ASSERT_EQ(2u, results.size());
    EXPECT_EQ(boost::asio::error::connection_refused, results[0].first);
    EXPECT_EQ(nullptr, results[0].second);
    EXPECT_EQ(boost::asio::error::eof, results[1].first);
    ASSERT_NE(nullptr, results[1].second);
    EXPECT_EQ(0u, Printed(*results[1].second).rfind("SocketDispatcher[FakeSocket[", 0));

    // Once the factory is gone, a late completion reaches nobody.
    factory_->AsyncCreateTcpSocket(env_.ioService, remote_, {}, record);
    // The fixture holds the inner factory too, so the stored handler outlives the outer factory
    // and can still be called. It is completed with success and a socket, and the count still
    // stays at 2.
    factory_.reset();
    inner_->pending[2](boost::system::error_code(), std::make_shared<test::FakeSocket>(env_));
    EXPECT_EQ(2u, results.size());
}

}  // namespace
}  // namespace network
}  // namespace tavrin
