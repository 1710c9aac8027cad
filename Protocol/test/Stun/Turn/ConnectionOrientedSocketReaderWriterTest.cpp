// A TURN connection over TCP seen through the connection-oriented reader-writer: a real connection of
// the network layer to a plain socket of the test, whose writes the reader-writer cuts into messages.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ISocket.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/TcpNoDelayOption.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Protocol/Rtp/ConnectionOrientedSocketReaderWriterFactory.h"

#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/WaitUntil.h"
#include "ProtocolTest/LoopbackUdpServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/address_v4.hpp>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;
using namespace std::chrono_literals;

const std::string kRequest = "000100082112a442000102030405060708090a0b8022000474657374";
const std::string kResponse = "010100002112a4420c0d0e0f1011121314151617";

// A listening socket on 127.0.0.1 that accepts one connection, the TURN server's side of it.
class StreamPeer {
public:
    StreamPeer() : listener_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(listener_, 1);
        socklen_t length = sizeof(address);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~StreamPeer() {
        Close();
        ::close(listener_);
    }
    StreamPeer(const StreamPeer&) = delete;
    StreamPeer& operator=(const StreamPeer&) = delete;

    uint16_t GetPort() const { return port_; }
    bool Accept() {
        pollfd readable{listener_, POLLIN, 0};
        if (::poll(&readable, 1, 5000) != 1) {
            return false;
        }
        connection_ = ::accept(listener_, nullptr, nullptr);
        const int on = 1;
        ::setsockopt(connection_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        return connection_ >= 0;
    }
    void Send(const std::vector<uint8_t>& bytes) const { ::send(connection_, bytes.data(), bytes.size(), 0); }
    // What arrives within the time limit, at most the given count.
    std::vector<uint8_t> Receive(size_t count) const {
        std::vector<uint8_t> bytes;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (bytes.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd readable{connection_, POLLIN, 0};
            if (::poll(&readable, 1, 100) != 1) {
                continue;
            }
            uint8_t buffer[512];
            const ssize_t received = ::recv(connection_, buffer, std::min(sizeof(buffer), count - bytes.size()), 0);
            if (received <= 0) {
                break;
            }
            bytes.insert(bytes.end(), buffer, buffer + received);
        }
        return bytes;
    }
    // True when the other end closed the connection.
    bool SeesClose() const {
        pollfd readable{connection_, POLLIN, 0};
        uint8_t byte = 0;
        return ::poll(&readable, 1, 5000) == 1 && ::recv(connection_, &byte, 1, 0) == 0;
    }
    void Close() {
        if (connection_ >= 0) {
            ::close(connection_);
            connection_ = -1;
        }
    }

private:
    int listener_;
    int connection_ = -1;
    uint16_t port_ = 0;
};

class ConnectionOrientedSocketReaderWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        network::TcpSocketOptions options;
        options.TcpNoDelay = network::TcpNoDelayOption::kOn;
        ASSERT_TRUE(loopback.GetServer()->TryCreateTcpSocket(
            std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback()),
            network::Port(peer.GetPort()), options, &stream));
        ASSERT_TRUE(peer.Accept());
        readerWriter = factory.CreateStunSocketReaderWriter(stream);
        registration = readerWriter->RegisterReadEventHandler(
            [state = state](const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                            const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->messages.push_back(ToHex(BytesOf(data)));
                state->fromReaderWriter = state->fromReaderWriter && socket == state->expected.lock();
                return true;
            });
        state->expected = readerWriter;
        stream->StartReading();
    }
    void TearDown() override {
        registration.reset();
        if (stream != nullptr) {
            stream->Close();
        }
    }

    // The error a write is answered with, or -1 when it is not answered in time.
    int WriteAndWait() {
        std::atomic<int> code{-1};
        readerWriter->WriteData(std::nullopt, nullptr, network::Port(0),
                                tavrin::crypto::test::MakeFragmented({FromHex(kRequest)}),
                                [&code](int error, auto&&...) { code = error; });
        tavrin::test::WaitUntil([&] { return code.load() != -1; });
        return code.load();
    }

    std::vector<std::string> Messages() const {
        std::lock_guard<std::mutex> lock(state->mutex);
        return state->messages;
    }

    struct State {
        std::mutex mutex;
        std::vector<std::string> messages;
        std::weak_ptr<network::ISocketReaderWriter> expected;
        bool fromReaderWriter = true;
    };

    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Test", boost::none, false);
    rtp::ConnectionOrientedSocketReaderWriterFactory factory{std::make_shared<memory::BufferFactory>(),
                                                             std::make_shared<disposable::DisposableFactory>(), logger};
    StreamPeer peer;
    protocol::dtls::test::LoopbackUdpServer loopback;
    std::shared_ptr<network::ISocket> stream;
    std::shared_ptr<network::ISocketReaderWriter> readerWriter;
    std::unique_ptr<disposable::IDisposable> registration;
    std::shared_ptr<State> state = std::make_shared<State>();
};

TEST_F(ConnectionOrientedSocketReaderWriterTest, EachMessageOfTheStreamIsOneReadOfTheReaderWriter) {
    // Two messages in one write, then one cut in three writes.
    peer.Send(FromHex(kResponse + kRequest));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Messages().size() == 2; }));
    const auto third = FromHex(kResponse);
    peer.Send({third.begin(), third.begin() + 3});
    std::this_thread::sleep_for(20ms);
    peer.Send({third.begin() + 3, third.begin() + 12});
    std::this_thread::sleep_for(20ms);
    peer.Send({third.begin() + 12, third.end()});
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Messages().size() == 3; }));
    EXPECT_EQ(Messages(), (std::vector<std::string>{kResponse, kRequest, kResponse}));
    std::lock_guard<std::mutex> lock(state->mutex);
    EXPECT_TRUE(state->fromReaderWriter);
}

// What TURN writes goes to the stream as it is; the source address that relayed writes name is not the
// stream's concern and is not passed on.
TEST_F(ConnectionOrientedSocketReaderWriterTest, WritesReachThePeerUnchangedAndAnswerAsTheReaderWriter) {
    std::atomic<int> answered{0};
    std::atomic<bool> answeredAsReaderWriter{false};
    readerWriter->WriteData(std::make_shared<network::IpAddress>(boost::asio::ip::address_v4::loopback()), nullptr,
                            network::Port(0), tavrin::crypto::test::MakeFragmented({FromHex(kRequest)}),
                            [&, expected = std::weak_ptr<network::ISocketReaderWriter>(readerWriter)](
                                int code, const std::string&, uint64_t,
                                const std::shared_ptr<const network::ISocketReaderWriter>& socket, auto&&...) {
                                answeredAsReaderWriter = code == 0 && socket == expected.lock();
                                ++answered;
                            });
    EXPECT_EQ(ToHex(peer.Receive(FromHex(kRequest).size())), kRequest);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return answered.load() == 1; }));
    EXPECT_TRUE(answeredAsReaderWriter.load());
}

// A stream that stops making sense is closed; what came before it was handed on, and later writes are
// answered with the error without reaching the closed stream (where they would be a fault).
TEST_F(ConnectionOrientedSocketReaderWriterTest, AStreamThatLosesItsFramingIsClosed) {
    peer.Send(FromHex(kResponse + "80010000" + kRequest));
    EXPECT_TRUE(peer.SeesClose());
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return !stream->IsOpen(); }));
    EXPECT_EQ(Messages(), std::vector<std::string>{kResponse});
    EXPECT_EQ(WriteAndWait(), EBADF);
}

// A peer that closes in the middle of a message: its first bytes are dropped, nothing of it is handed on.
TEST_F(ConnectionOrientedSocketReaderWriterTest, APeerClosingMidMessageHandsOnNothingOfIt) {
    const auto bytes = FromHex(kResponse + kRequest);
    peer.Send({bytes.begin(), bytes.end() - 5});
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Messages().size() == 1; }));
    peer.Close();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return !stream->IsOpen(); }));
    EXPECT_EQ(Messages(), std::vector<std::string>{kResponse});
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return WriteAndWait() == EBADF; }));
}

}  // namespace
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
