/*
 * Checks the streams that BoostTcpStreamFactory builds from a connected socket, and which side
 * owns that socket after a successful or a refused creation. The fixture connects socket_ to peer_
 * over a real connection; a test moves socket_ into the factory and then drives the stream while
 * reading, writing or comparing at peer_. Tests with pending operations post their calls to
 * executor_, the strand the stream was created with, and bring the result back to the test thread
 * through a promise. Waits on those promises are bounded, so a lost completion handler fails the
 * test instead of hanging it.
 */
#include "TcpTestSupport.h"

#include "Common/System/TavrinException.h"
#include "Network/BoostTcpStream.h"
#include "Network/BoostTcpStreamWithTls.h"

#include <gmock/gmock.h>
#include <boost/asio/read.hpp>
#include <boost/asio/strand.hpp>

#include <functional>
#include <future>

namespace tavrin {
namespace network {
namespace test {
namespace {

using ::testing::HasSubstr;

// Keeps an absent type distinct from an explicit kNone, so that both ways of asking for no TLS can
// be tested.
TcpSocketOptions WithType(std::optional<TlsHandshakeType> type) {
    TcpSocketOptions options;
    options.TlsHandshakeType = type;
    return options;
}

// A connected socket of the loop under test, and the peer's end of the connection.
class BoostTcpStreamTest : public TcpFixture {
protected:
    void SetUp() override {
        TcpFixture::SetUp();
        executor_ = boost::asio::make_strand(ioService_->GetIoContext());
        socket_ = std::make_unique<environment::BoostTcpSocket>(*ioService_);
        // One thread can do both steps in this order: the kernel completes the connect against the
        // listening socket, and accept then picks the connection up.
        socket_->GetSocket().connect(acceptor_.local_endpoint());
        acceptor_.accept(peer_);
    }

    // Gives socket_ away, so a test can call this once; afterwards *socket_ is closed until it is
    // connected again.
    std::unique_ptr<IBoostSocketStream> CreatePlainStream() {
        return streamFactory_.CreateTcpStream(std::move(*socket_), {}, std::nullopt, executor_);
    }

    BoostTcpStreamFactory streamFactory_{std::make_shared<const crypto::TlsContextFactory>()};
    boost::asio::any_io_executor executor_;
    std::unique_ptr<environment::BoostTcpSocket> socket_;
    tcp::socket peer_{peerIo_};
};

TEST_F(BoostTcpStreamTest, OptionsWithoutTlsGiveAPlainStreamThatTakesTheSocketOver) {
    for (const auto& type : {std::optional<TlsHandshakeType>(), std::optional(TlsHandshakeType::kNone)}) {
        SCOPED_TRACE(type ? "kNone" : "absent");
        // False in the first round. The second round finds the socket closed because the first
        // stream took it, so it connects anew and accepts the extra connection into a throwaway
        // peer.
        if (!socket_->GetSocket().is_open()) {
            socket_->GetSocket().connect(acceptor_.local_endpoint());
            tcp::socket ignored(peerIo_);
            acceptor_.accept(ignored);
        }
        const auto stream =
            streamFactory_.CreateTcpStream(std::move(*socket_), WithType(type), std::nullopt, executor_);
        ASSERT_NE(stream, nullptr);
        EXPECT_NE(dynamic_cast<BoostTcpStream*>(stream.get()), nullptr);
        // A moved-from Asio socket is closed, so this shows that the stream really took the
        // handle.
        EXPECT_FALSE(socket_->GetSocket().is_open());
        EXPECT_TRUE(stream->is_open());
    }
}

TEST_F(BoostTcpStreamTest, RefusedOptionsLeaveTheSocketWithTheCaller) {
    const std::vector<std::pair<std::optional<TlsHandshakeType>, std::string>> cases = {
        {TlsHandshakeType::kTlsAsClient, "tlsCertificateAndRsaKey needs to be initialized"},
        {TlsHandshakeType::kTlsAsServer, "tlsCertificateAndRsaKey needs to be initialized"},
        {static_cast<TlsHandshakeType>(3),
         "Cannot initialize tcp stream with unknown tls option: [[Unknown tavrin::network::TlsHandshakeType=3]]"},
    };
    // All cases share one socket, which works only because a refusal happens before anything is
    // moved out of it: std::move by itself is just a cast.
    for (const auto& [type, message] : cases) {
        SCOPED_TRACE(message);
        try {
            streamFactory_.CreateTcpStream(std::move(*socket_), WithType(type), std::nullopt, executor_);
            ADD_FAILURE() << "no exception";
        } catch (const system::TavrinException& exception) {
            EXPECT_THAT(exception.what(), HasSubstr(message));
        }
        EXPECT_TRUE(socket_->GetSocket().is_open());
    }
    // An empty certificate pointer is no certificate either.
    EXPECT_THROW(streamFactory_.CreateTcpStream(std::move(*socket_), WithType(TlsHandshakeType::kTlsAsServer),
                                                std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>(), executor_),
                 system::TavrinException);
    EXPECT_TRUE(socket_->GetSocket().is_open());
}

TEST_F(BoostTcpStreamTest, TlsTypesGiveATlsStream) {
    const ToolIdentity identity("tavrin");
    for (const auto type : {TlsHandshakeType::kTlsAsClient, TlsHandshakeType::kTlsAsServer}) {
        environment::BoostTcpSocket socket(*ioService_);
        // Opened but never connected: creating a TLS stream needs no peer, since no handshake is
        // started here.
        socket.GetSocket().open(tcp::v4());
        const auto stream =
            streamFactory_.CreateTcpStream(std::move(socket), WithType(type), identity.identity, executor_);
        EXPECT_NE(dynamic_cast<BoostTcpStreamWithTls*>(stream.get()), nullptr);
        EXPECT_FALSE(socket.GetSocket().is_open());
    }
}

TEST_F(BoostTcpStreamTest, PlainHandshakeSucceedsAtOnce) {
    const auto stream = CreatePlainStream();
    bool called = false;
    // Starts as an error, so the success seen below must have been written by the handler.
    boost::system::error_code result = boost::asio::error::fault;
    stream->async_handshake([&](const boost::system::error_code& error) {
        called = true;
        result = error;
    });
    // Checked without any wait: the handler has to run inside async_handshake itself. For the same
    // reason an empty handler throws straight out of the call below.
    EXPECT_TRUE(called);
    EXPECT_FALSE(result);
    EXPECT_FALSE(stream->handshake());
    EXPECT_THROW(stream->async_handshake(IBoostSocketStream::HandshakeHandlerType()), std::bad_function_call);
}

TEST_F(BoostTcpStreamTest, ClosedStreamRefusesCancelButClosesAgainQuietly) {
    const auto stream = CreatePlainStream();
    boost::system::error_code error;
    EXPECT_FALSE(stream->cancel(&error));
    EXPECT_FALSE(stream->close(&error));
    EXPECT_FALSE(stream->is_open());
    // The error comes back both as the return value and through the pointer.
    EXPECT_EQ(stream->cancel(&error), boost::asio::error::bad_descriptor);
    EXPECT_EQ(error, boost::asio::error::bad_descriptor);
    EXPECT_FALSE(stream->close(&error));
    // The variable still held bad_descriptor from the cancel, so the second close must have
    // cleared it.
    EXPECT_FALSE(error);
    stream->open(tcp::v4());
    EXPECT_FALSE(stream->is_open());

    // With an error pointer the failure is reported there; the overload without one throws
    // instead.
    stream->local_endpoint(&error);
    EXPECT_TRUE(error);
    EXPECT_THROW(stream->remote_endpoint(), boost::system::system_error);
}

TEST_F(BoostTcpStreamTest, EndpointsAreTheConnection) {
    const auto stream = CreatePlainStream();
    boost::system::error_code error;
    // Each side's local address is the other side's remote one, so the comparisons are crossed.
    EXPECT_EQ(stream->local_endpoint(&error), peer_.remote_endpoint());
    EXPECT_FALSE(error);
    EXPECT_EQ(stream->remote_endpoint(), peer_.local_endpoint());
}

TEST_F(BoostTcpStreamTest, CloseEndsAPendingReadWithOperationAborted) {
    const auto stream = CreatePlainStream();
    char byte = 0;
    std::promise<boost::system::error_code> read;
    // Starting the read and closing in one handler on the strand fixes their order. The peer sends
    // nothing, so only the close can end the read.
    boost::asio::post(executor_, [&] {
        stream->async_read_some(boost::asio::buffer(&byte, 1),
                                [&](const boost::system::error_code& error, size_t) { read.set_value(error); });
        boost::system::error_code ignored;
        stream->close(&ignored);
    });
    // Taking the future after the handler may have run is fine, as the promise keeps the value.
    auto result = read.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(result.get(), boost::asio::error::operation_aborted);
}

TEST_F(BoostTcpStreamTest, WriteOfSeveralLargeBuffersCompletesOnceWithTheTotal) {
    const auto stream = CreatePlainStream();
    // Far more than one socket write takes: the peer must read while the write goes on.
    std::vector<std::string> parts = {std::string(3 << 20, 'a'), std::string(1, 'b'), std::string(5 << 20, 'c')};
    // Comes to 3145728 + 1 + 5242880 = 8388609 bytes.
    size_t total = 0;
    std::vector<boost::asio::const_buffer> buffers;
    for (const auto& part : parts) {
        // These buffers only point into parts, which must stay unchanged and alive until the write
        // completes.
        buffers.push_back(boost::asio::buffer(part));
        total += part.size();
    }
    std::atomic<int> calls{0};
    std::promise<std::pair<boost::system::error_code, size_t>> written;
    boost::asio::post(executor_, [&] {
        stream->async_write(buffers, [&](const boost::system::error_code& error, size_t bytes) {
            // A second set_value would throw inside the handler; the guard lets a repeated call
            // show up in the count checked at the end instead.
            if (++calls == 1) {
                written.set_value({error, bytes});
            }
        });
    });
    std::string received(total, '\0');
    boost::system::error_code readError;
    // Blocks the test thread until all bytes are in or an error occurs, which drains the
    // connection while the write continues on the strand.
    EXPECT_EQ(boost::asio::read(peer_, boost::asio::buffer(received), readError), total);
    EXPECT_FALSE(readError);
    auto result = written.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [error, bytes] = result.get();
    EXPECT_FALSE(error);
    EXPECT_EQ(bytes, total);
    EXPECT_EQ(received, parts[0] + parts[1] + parts[2]);
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(BoostTcpStreamTest, ReadSomeDeliversWhatArrived) {
    const auto stream = CreatePlainStream();
    boost::asio::write(peer_, boost::asio::buffer(std::string("hello")));
    char buffer[64] = {};
    std::promise<std::pair<boost::system::error_code, size_t>> read;
    boost::asio::post(executor_, [&] {
        stream->async_read_some(boost::asio::buffer(buffer), [&](const boost::system::error_code& error, size_t bytes) {
            read.set_value({error, bytes});
        });
    });
    auto result = read.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto [error, bytes] = result.get();
    EXPECT_FALSE(error);
    // A stream read may return only part of what was sent, so any non-empty prefix passes: 2 bytes
    // must equal "he".
    ASSERT_GE(bytes, 1u);
    EXPECT_EQ(std::string(buffer, bytes), std::string("hello").substr(0, bytes));
}

}  // namespace
}  // namespace test
}  // namespace network
}  // namespace tavrin
