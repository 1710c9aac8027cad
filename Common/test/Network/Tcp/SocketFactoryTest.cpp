/*
 * Creates UDP and TCP sockets on loopback through a SocketDispatcherFactory wrapped around a plain
 * SocketFactory, then exchanges real bytes with raw Boost.Asio peers. The fixture builds that
 * chain for the tests, and the printed form of a socket shows which layers it passed through.
 * Blocking creation reports success by its return value and fills an out parameter. Asynchronous
 * creation hands its error and socket to a callback, which passes them to the waiting test thread
 * through a promise. Failure cases cover refused connections and a factory built with one of its
 * two parts missing.
 */
#include "Common/Network/SocketFactory.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Network/SocketDispatcherFactory.h"
#include "Common/Network/UdpSocketFactory.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "TcpTestSupport.h"

#include <boost/asio/ip/udp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>

#include <future>

#include <sys/socket.h>
#include <sys/time.h>
#include <sstream>

namespace tavrin {
namespace network {
namespace test {
namespace {

using boost::asio::ip::udp;

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// Searching backwards from position 0 leaves index 0 as the single candidate, so a prefix found
// later in the text doesn't count: "TcpSocket[" is not a prefix of "SocketDispatcher[TcpSocket[".
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// A blocking receive that gives up (with an error) instead of waiting for ever.
void SetReceiveTimeout(udp::socket* socket) {
    timeval timeout{10, 0};
    ::setsockopt(socket->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
}

// What one asynchronous creation reported.
struct Created {
    boost::system::error_code error;
    std::shared_ptr<ISocket> socket;
};

// The chain sockets are made through: dispatchers around the plain factory's UDP and TCP sockets.
class SocketFactoryTest : public TcpFixture {
protected:
    void SetUp() override {
        TcpFixture::SetUp();
        // Has to come before the chain, which is constructed around this pointer.
        plain_ = std::make_shared<SocketFactory>(udpFactory_, factory_);
        chain_ = std::make_shared<SocketDispatcherFactory>(
            std::make_shared<environment::TimeProvider>(), plain_, threading_.producerConsumerThreadFactory,
            threading_.eventHandlerFactory, singleRegistration_, logger_);
    }

    void TearDown() override {
        // Released in the reverse order of SetUp, and before the base class tears down, because
        // both were built from members of TcpFixture.
        chain_.reset();
        plain_.reset();
        TcpFixture::TearDown();
    }

    // The callback keeps the raw pointer, so the promise must outlive the creation it was passed
    // to. It can be fulfilled once; a second report would make set_value throw.
    ISocketFactory::TcpCreationHandlerType Deliver(std::promise<Created>* promise) {
        return [promise](const boost::system::error_code& error, const std::shared_ptr<ISocket>& socket) {
            promise->set_value({error, socket});
        };
    }

    // Works whether the callback has already run or is still to come, since the promise stores the
    // result. Call it once per promise: a second get_future throws.
    static Created Await(std::promise<Created>* promise) {
        auto future = promise->get_future();
        EXPECT_EQ(std::future_status::ready, future.wait_for(std::chrono::seconds(20)));
        return future.get();
    }

    // Declaration order matters from here on: singleRegistration_ is initialised from threading_,
    // and udpFactory_ from singleRegistration_.
    tavrin::test::ThreadingTestServices threading_;
    std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistration_ =
        std::make_shared<const event::SingleRegistrationEventHandlerFactory>(threading_.disposableFactory);
    std::shared_ptr<UdpSocketFactory> udpFactory_ = std::make_shared<UdpSocketFactory>(
        std::nullopt, bufferFactory_, std::make_shared<const threading::StrandFactory>(nullptr, logger_),
        eventHandlerFactory_, singleRegistration_);
    // Kept beside the chain so that a test can also call the undecorated factory directly.
    std::shared_ptr<SocketFactory> plain_;
    std::shared_ptr<SocketDispatcherFactory> chain_;
};

TEST_F(SocketFactoryTest, UdpSocketsComeBoundAndWrappedInADispatcher) {
    std::shared_ptr<ISocket> socket;
    ASSERT_TRUE(
        chain_->TryCreateUdpSocket(ioService_, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0), {}, &socket));
    const std::string printed = Printed(*socket);
    EXPECT_TRUE(StartsWith(printed, "SocketDispatcher[UdpSocket[LocalEndpoint=[udp]127.0.0.1:")) << printed;
    const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();
    EXPECT_NE(0, port);

    SocketRecorder recorder;
    // The recorder is registered before reading starts, so the datagram can't arrive without a
    // receiver.
    recorder.Register(socket);
    socket->StartReading();
    boost::asio::io_context io;
    udp::socket peer(io, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0));
    peer.send_to(boost::asio::buffer(std::string("through the chain")),
                 udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
    // 17 is the length of "through the chain".
    EXPECT_TRUE(recorder.WaitForReceived(17));
    EXPECT_EQ("through the chain", recorder.Received());

    // A UDP socket has no fixed peer here, so the destination address and port go with the write.
    socket->WriteData(std::nullopt, std::make_shared<IpAddress>(boost::asio::ip::address_v4::loopback()),
                      Port(peer.local_endpoint().port()), BufferOf(*bufferFactory_, "back"), nullptr);
    SetReceiveTimeout(&peer);
    std::string reply(16, '\0');
    udp::endpoint sender;
    // The 16-byte string is the receive buffer, then shrinks to the datagram's length: "back"
    // leaves 4 characters, without trailing zeros that would break the comparison.
    reply.resize(peer.receive_from(boost::asio::buffer(reply), sender));
    EXPECT_EQ("back", reply);
    // Shows that the reply left through the bound socket and not through some other port.
    EXPECT_EQ(port, sender.port());
    recorder.Clear();
    socket->Close();
}

TEST_F(SocketFactoryTest, BlockingTcpConnectsOrLeavesTheOutParameterAlone) {
    std::shared_ptr<ISocket> socket;
    // The connect can succeed before accept is called below, because the system completes
    // connections to a listening socket in its backlog.
    ASSERT_TRUE(chain_->TryCreateTcpSocket(ioService_, acceptor_.local_endpoint(), {}, &socket));
    tcp::socket peer(peerIo_);
    acceptor_.accept(peer);
    const std::string printed = Printed(*socket);
    EXPECT_TRUE(StartsWith(printed, "SocketDispatcher[TcpSocket[")) << printed;
    EXPECT_EQ(']', printed.back());

    SocketRecorder recorder;
    recorder.Register(socket);
    socket->StartReading();
    boost::asio::write(peer, boost::asio::buffer(std::string("stream")));
    EXPECT_TRUE(recorder.WaitForReceived(6));
    EXPECT_EQ("stream", recorder.Received());
    recorder.Clear();
    socket->Close();

    // Nobody listens on a closed acceptor's port.
    const RefusingPort refusingPort;
    const tcp::endpoint refusing = refusingPort.GetEndpoint();
    // The out parameter still holds the first socket, so a failed call that cleared or replaced it
    // would show up in the final comparison.
    const std::shared_ptr<ISocket> before = socket;
    {
        tavrin::test::CapturingLogSink log;
        EXPECT_FALSE(chain_->TryCreateTcpSocket(ioService_, refusing, {}, &socket));
        EXPECT_FALSE(plain_->TryCreateTcpSocket(ioService_, refusing, {}, &socket));
    }
    EXPECT_EQ(before, socket);
}

// Covers both asynchronous overloads: one connects to an endpoint, the other takes over a socket
// that is already connected.
TEST_F(SocketFactoryTest, AsynchronousFormsReachTheTcpFactoryAndComeBackWrapped) {
    std::promise<Created> connected;
    chain_->AsyncCreateTcpSocket(ioService_, acceptor_.local_endpoint(), {}, Deliver(&connected));
    tcp::socket peer(peerIo_);
    acceptor_.accept(peer);
    const Created byEndpoint = Await(&connected);
    EXPECT_FALSE(byEndpoint.error) << byEndpoint.error.message();
    ASSERT_NE(nullptr, byEndpoint.socket);
    EXPECT_TRUE(StartsWith(Printed(*byEndpoint.socket), "SocketDispatcher[TcpSocket["));

    tcp::socket client(peerIo_);
    client.connect(acceptor_.local_endpoint());
    // Opened on ioService_, unlike the peers on peerIo_, because this end is handed to the chain.
    // It is moved from below and must not be used afterwards.
    environment::BoostTcpSocket accepted(*ioService_);
    acceptor_.accept(accepted.GetSocket());
    std::promise<Created> taken;
    chain_->AsyncCreateTcpSocket(ioService_, {}, std::move(accepted), Deliver(&taken));
    const Created byNative = Await(&taken);
    EXPECT_FALSE(byNative.error) << byNative.error.message();
    ASSERT_NE(nullptr, byNative.socket);
    // An accepted socket shares its listener's local port, which is the port expected in the
    // socket's id.
    EXPECT_EQ(acceptor_.local_endpoint().port(), byNative.socket->GetSocketId().GetPort().GetValue());

    std::promise<int> written;
    // No address and port 0: a connected stream already has its destination, unlike the UDP write.
    // The callback refers to the local promise, so the test waits for it before closing the
    // sockets.
    byNative.socket->WriteData(std::nullopt, nullptr, Port(0), BufferOf(*bufferFactory_, "taken"),
                               [&written](int code, auto&&...) { written.set_value(code); });
    std::string data(5, '\0');
    boost::asio::read(client, boost::asio::buffer(data));
    EXPECT_EQ("taken", data);
    auto writtenFuture = written.get_future();
    ASSERT_EQ(std::future_status::ready, writtenFuture.wait_for(std::chrono::seconds(20)));
    EXPECT_EQ(0, writtenFuture.get());
    byEndpoint.socket->Close();
    byNative.socket->Close();
}

TEST_F(SocketFactoryTest, FailedAsynchronousConnectDeliversTheErrorWithoutASocket) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const RefusingPort refusingPort;
    const tcp::endpoint refusing = refusingPort.GetEndpoint();
    tavrin::test::CapturingLogSink log;
    std::promise<Created> refused;
    chain_->AsyncCreateTcpSocket(ioService_, refusing, {}, Deliver(&refused));
    const Created result = Await(&refused);
    EXPECT_EQ(boost::asio::error::connection_refused, result.error) << result.error.message();
    EXPECT_EQ(nullptr, result.socket);
}

// A factory made without one of the two beneath it is refused where it is made, with a log line naming the
// missing one, instead of failing on the first socket asked of it.
TEST_F(SocketFactoryTest, RefusesToBeMadeWithoutEitherFactory) {
    struct Case {
        std::string missing;
        std::shared_ptr<UdpSocketFactory> udp;
        std::shared_ptr<TcpSocketFactory> tcp;
    };
    // Each case leaves out exactly one factory, so the message has to name that one.
    for (const auto& c : {Case{"UDP", nullptr, factory_}, Case{"TCP", udpFactory_, nullptr}}) {
        SCOPED_TRACE(c.missing);
        const tavrin::test::CapturingLogSink log;
        const std::string text = "A SocketFactory was made with no " + c.missing + " socket factory";
        try {
            SocketFactory factory(c.udp, c.tcp);
            // Reached only when construction didn't throw, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "made";
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(text), std::string::npos) << exception.what();
        }
        EXPECT_TRUE(log.Contains(text));
    }
    // The counterpart: with both factories present, construction succeeds, so the refusals above
    // come from the missing part.
    EXPECT_NO_THROW(SocketFactory(udpFactory_, factory_));
}

}  // namespace
}  // namespace test
}  // namespace network
}  // namespace tavrin
