/*
 * Runs UDP sockets against real loopback traffic and checks that the bytes survive: every payload
 * size at the edges, in both directions, past the read buffer's size, after receive errors and
 * after a close and reopen. Payloads come from a seeded pattern, so a cut, shifted or swapped
 * datagram does not compare equal. The test thread sends, then waits on a collector or a promise
 * that the socket's threads fill. One subclass of the socket puts made-up errors in place of
 * receives, to drive the error path without a broken network.
 */
#include "Network/UdpSocket.h"

#include "Network/SocketHandlerAllocator.h"

#include "Common/System/TavrinDebugAssert.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <future>

#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio/error.hpp>
#include <boost/asio/ip/udp.hpp>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;
using boost::asio::ip::udp;
using test::MakeBuffer;
using test::PlainUdpPeer;
using test::ReadCollector;

// Payload sizes at the edges: nothing, one byte, a full Ethernet payload, a full frame and more,
// up to the largest IPv4 datagram.
const size_t kDatagramSizes[] = {0, 1, 1472, 1500, 9000, 65507};

// Byte i is (i * 31 + seed * 7) mod 256, so seed 1 gives 7, 38, 69 and so on. Neighbouring bytes
// differ, which shows a shift, and another seed changes the first byte, which shows two datagrams
// of one size being swapped.
std::string Pattern(size_t size, size_t seed) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>((i * 31 + seed * 7) & 0xff);
    }
    return text;
}

// Stands in for the content in failure messages, which would otherwise print up to 65507 bytes of
// binary data.
std::string Describe(const std::string& data) {
    return "[" + std::to_string(data.size()) + " bytes]";
}

// A blocking receive that gives up (with an error) instead of waiting for ever.
void SetReceiveTimeout(udp::socket* socket) {
    timeval timeout{10, 0};
    ::setsockopt(socket->native_handle(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
}

// Each test gets a fresh loop. Sockets and collectors are locals of the test body, so they go
// before the environment does.
class UdpSocketLoopbackTest : public ::testing::Test {
protected:
    test::SocketTestEnvironment env_;
};

TEST_F(UdpSocketLoopbackTest, DatagramsOfEverySizeArriveWholeAndInOrder) {
    // The read buffer is as large as the largest datagram sent; a smaller one would drop what does
    // not fit instead of delivering it.
    auto socket = env_.CreateUdpSocket({}, 65507);
    ReadCollector reads;
    auto registration = socket->RegisterReadEventHandler(reads.Listener());
    socket->StartReading();
    const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();
    PlainUdpPeer peer;
    size_t seed = 0;
    for (const size_t size : kDatagramSizes) {
        // The seed rises before each use, so the six datagrams take seeds 1 to 6; the check below
        // starts again from 0 to make the same six.
        ASSERT_TRUE(peer.SendTo(port, Pattern(size, ++seed))) << size;
    }
    ASSERT_TRUE(reads.WaitFor(std::size(kDatagramSizes)));
    const auto datagrams = reads.Datagrams();
    ASSERT_EQ(std::size(kDatagramSizes), datagrams.size());
    seed = 0;
    for (size_t i = 0; i < datagrams.size(); ++i) {
        const std::string expected = Pattern(kDatagramSizes[i], ++seed);
        // Compared inside EXPECT_TRUE, as EXPECT_EQ would print both payloads in full.
        EXPECT_TRUE(datagrams[i].data == expected)
            << "datagram " << i << ": got " << Describe(datagrams[i].data) << ", sent " << Describe(expected);
    }
}

// The receive buffer is left for the datagram to fill; growing a received buffer into the room the
// datagram did not reach must show zeros, not what the heap or an earlier, longer datagram held.
TEST_F(UdpSocketLoopbackTest, GrowingAReceivedDatagramShowsZerosBehindIt) {
    auto socket = env_.CreateUdpSocket();
    ReadCollector reads;
    auto registration = socket->RegisterReadEventHandler(
        [&reads](const std::shared_ptr<ISocketReaderWriter>& source, memory::Buffer2&& data,
                 const std::shared_ptr<SenderReceiverSocketAddressPair>& addressPair) {
            // Grows the buffer to all the room it has, so that the bytes behind the datagram
            // become part of the text that is collected.
            data.SetSize(data.GetAvailableCapacity());
            return reads.Listener()(source, std::move(data), addressPair);
        });
    socket->StartReading();
    const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();
    PlainUdpPeer peer;
    // A short datagram follows a long one: were the buffer used again without clearing, the 3-byte
    // one would show 0xA5 from position 3 on. The last size, 0, asks for nothing but zeros.
    const size_t sizes[] = {1400, 3, 1200, 0};
    for (const size_t size : sizes) {
        ASSERT_TRUE(peer.SendTo(port, std::string(size, '\xA5'))) << size;
    }
    ASSERT_TRUE(reads.WaitFor(std::size(sizes)));
    const auto datagrams = reads.Datagrams();
    for (size_t i = 0; i < std::size(sizes); ++i) {
        const std::string& grown = datagrams[i].data;
        // Without spare room behind the datagram the check for zeros would compare two empty
        // strings and prove nothing.
        ASSERT_GT(grown.size(), sizes[i]) << i;
        EXPECT_EQ(grown.substr(0, sizes[i]), std::string(sizes[i], '\xA5')) << i;
        EXPECT_EQ(grown.substr(sizes[i]), std::string(grown.size() - sizes[i], '\0')) << "datagram " << i;
    }
}

TEST_F(UdpSocketLoopbackTest, WritesOfEverySizeLeaveAsOneWholeDatagram) {
    auto socket = env_.CreateUdpSocket();
    PlainUdpPeer peer;
    size_t seed = 100;
    for (const size_t size : kDatagramSizes) {
        SCOPED_TRACE(size);
        const std::string data = Pattern(size, ++seed);
        // Made anew for each size, since a promise can be set once; the handler refers to it, so
        // the loop waits for the result before going on.
        std::promise<std::pair<int, uint64_t>> written;
        socket->WriteData(
            std::nullopt, test::Loopback(), Port(peer.GetPort()), MakeBuffer(env_.bufferFactory, data),
            [&written](int error, const std::string&, uint64_t bytes, const std::shared_ptr<const ISocketReaderWriter>&,
                       const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&) {
                written.set_value({error, bytes});
            });
        const auto received = peer.Receive();
        // For size 0 the peer must see an empty datagram, which is not the same as seeing none.
        ASSERT_TRUE(received.has_value());
        EXPECT_TRUE(*received == data) << "got " << Describe(*received);
        auto future = written.get_future();
        ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
        // The handler hears error 0 and the full payload size, which for the empty write is 0
        // bytes.
        EXPECT_EQ(std::make_pair(0, static_cast<uint64_t>(size)), future.get());
    }
}

TEST_F(UdpSocketLoopbackTest, DatagramsLargerThanTheReadBufferArriveOnceItHasGrown) {
    auto socket = env_.CreateUdpSocket();
    ReadCollector reads;
    auto registration = socket->RegisterReadEventHandler(reads.Listener());
    socket->StartReading();
    const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();
    PlainUdpPeer peer;
    // As large as a UDP payload over IPv4 can be, and sent to a socket whose read buffer has its
    // default size.
    const std::string large = Pattern(65507, 3);
    // Each cut datagram is dropped and grows the buffer; a handful of sends reach the largest size.
    for (int attempt = 0; attempt < 20 && reads.Count() == 0; ++attempt) {
        ASSERT_TRUE(peer.SendTo(port, large));
        // The result is left unused on purpose: a time-out means that this copy was dropped, and
        // the loop sends the next one.
        reads.WaitFor(1, 500ms);
    }
    ASSERT_TRUE(reads.WaitFor(1));
    // Only the first delivery is compared, as a further copy may arrive behind it.
    EXPECT_TRUE(reads.Datagrams().front().data == large) << Describe(reads.Datagrams().front().data);
}

// Replaces the next receives by completions with the given errors, then reads for real.
class FailingReadsUdpSocket : public UdpSocket {
public:
    using UdpSocket::UdpSocket;

    // Replaces what was queued before. To fail the very first receive it has to be called before
    // StartReading.
    void FailNextReads(std::deque<boost::system::error_code> errors) {
        std::lock_guard<std::mutex> lock(mutex_);
        errors_ = std::move(errors);
    }

    void HandleRead(uint64_t attempt) override {
        boost::system::error_code error;
        {
            // Held just to take the next error, so the real read below runs without the lock.
            std::lock_guard<std::mutex> lock(mutex_);
            if (errors_.empty()) {
                error.clear();
            } else {
                error = errors_.front();
                errors_.pop_front();
            }
        }
        // An empty queue leaves the error clear, which means a real receive.
        if (!error) {
            UdpSocket::HandleRead(attempt);
            return;
        }
        // Weak, so that a completion still in the queue does not keep the socket alive.
        const std::weak_ptr<FailingReadsUdpSocket> weakSelf =
            std::static_pointer_cast<FailingReadsUdpSocket>(shared_from_this());
        // Goes through the socket's dispatcher as a real completion does, instead of calling
        // OnReceived from inside HandleRead.
        Post(
            [weakSelf, error, attempt] {
                if (const auto self = weakSelf.lock()) {
                    // Reports no bytes and an empty buffer, and passes the attempt number on so
                    // that the completion belongs to the read that was asked for.
                    self->OnReceived(error, 0, memory::Buffer2(), attempt);
                }
            },
            "failed receive");
    }

private:
    std::mutex mutex_;
    std::deque<boost::system::error_code> errors_;
};

TEST_F(UdpSocketLoopbackTest, TransientReceiveErrorsAreReportedAndTheReadLoopGoesOn) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // Throttling is off while the cases run, as they report errors in quick succession; the old
    // value is stored back after the last case.
    const bool throttled = system::TavrinDebugAssert::throttleLogging.exchange(false);
    struct Case {
        boost::system::error_code error;
        bool keepsReading;
    };
    // Six errors leave the socket usable and must not end the loop; the last one stands for errors
    // that do.
    const Case cases[] = {
        {boost::asio::error::no_buffer_space, true},
        {boost::asio::error::connection_refused, true},
        {boost::asio::error::connection_reset, true},
        {boost::asio::error::host_unreachable, true},
        {boost::asio::error::network_unreachable, true},
        {boost::asio::error::interrupted, true},
        {boost::asio::error::fault, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error.message());
        tavrin::test::CapturingLogSink logs;
        // Built directly and not through the factory, because the test needs its own subclass.
        auto socket = std::make_shared<FailingReadsUdpSocket>(
            UdpSocketOptions(), env_.ioService, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0),
            env_.strandFactory->CreateStrand(env_.ioService), env_.bufferFactory,
            std::make_shared<SocketHandlerAllocator>(), env_.services.eventHandlerFactory,
            env_.singleRegistrationEventHandlerFactory, std::nullopt);
        // The classifier is checked against the same table as the behaviour, so the two cannot
        // drift apart unseen.
        EXPECT_EQ(c.keepsReading, UdpSocket::IsTransientReceiveError(c.error));
        std::atomic<int> errors{0};
        auto errorRegistration = socket->RegisterErrorEventHandler(
            [&](const int& code, const std::string&, const std::shared_ptr<ISocket>&) {
                EXPECT_EQ(c.error.value(), code);
                ++errors;
                return true;
            });
        ReadCollector reads;
        auto registration = socket->RegisterReadEventHandler(reads.Listener());
        // Two errors in a row show whether the loop goes on. After a transient one the second is
        // taken too, before the real receive, so the count is 2 when the datagram arrives. After a
        // lasting one the loop ends and the second is never taken, so it stays 1.
        socket->FailNextReads({c.error, c.error});
        socket->StartReading();
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return errors.load() >= 1; }));
        PlainUdpPeer peer;
        ASSERT_TRUE(peer.SendTo(socket->GetLocalEndpoint()->GetPort().GetValue(), "after the error"));
        if (c.keepsReading) {
            ASSERT_TRUE(reads.WaitFor(1));
            EXPECT_EQ("after the error", reads.Datagrams().front().data);
            EXPECT_EQ(2, errors.load());
        } else {
            // The datagram was sent in this case as well, but nobody reads it; the short wait
            // shows that it is not delivered.
            EXPECT_FALSE(reads.WaitFor(1, 300ms));
            EXPECT_EQ(1, errors.load());
        }
        socket->Close();
        // Lets the jobs queued by the close run while the locals that the handlers refer to still
        // exist.
        ASSERT_TRUE(test::SocketTestEnvironment::Drain(*socket));
    }
    system::TavrinDebugAssert::throttleLogging = throttled;
}

// Tries the bind on a socket of its own, without exceptions. The I/O context is never run, since
// open and bind do not need it, and the probe closes when it goes out of scope.
bool CanBind(const udp::endpoint& endpoint) {
    boost::asio::io_context io;
    udp::socket probe(io);
    boost::system::error_code error;
    probe.open(endpoint.protocol(), error);
    if (!error) {
        probe.bind(endpoint, error);
    }
    return !error;
}

TEST_F(UdpSocketLoopbackTest, ReopeningKeepsTheFamilyAndTheLocalEndpoint) {
    for (const auto& address : {boost::asio::ip::address(boost::asio::ip::address_v4::loopback()),
                                boost::asio::ip::address(boost::asio::ip::address_v6::loopback())}) {
        SCOPED_TRACE(address.to_string());
        const udp::endpoint local(address, 0);
        if (!CanBind(local)) {
            continue;  // No IPv6 loopback on this machine.
        }
        auto socket = env_.udpSocketFactory->CreateUdpSocket(env_.ioService, local, {}, std::nullopt);
        const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();
        socket->Close();
        ASSERT_TRUE(test::SocketTestEnvironment::Drain(*socket));
        // Checked after the drain, as closing and opening may leave work on the socket's
        // dispatcher.
        ASSERT_FALSE(socket->IsOpen());
        socket->Open();
        ASSERT_TRUE(test::SocketTestEnvironment::Drain(*socket));
        ASSERT_TRUE(socket->IsOpen());
        // The first open asked for port 0. The second must use the port that was given then, not
        // ask for another.
        EXPECT_EQ(port, socket->GetLocalEndpoint()->GetPort().GetValue());

        ReadCollector reads;
        auto registration = socket->RegisterReadEventHandler(reads.Listener());
        socket->StopReading([](bool, const std::shared_ptr<ISocket>&) {});
        socket->StartReading();
        // An Asio socket serves as the peer here because PlainUdpPeer speaks IPv4 only, and the
        // loop also covers IPv6. Its calls block, so this context is never run.
        boost::asio::io_context io;
        udp::socket peer(io, udp::endpoint(address, 0));
        peer.send_to(boost::asio::buffer(std::string("reopened")), udp::endpoint(address, port));
        ASSERT_TRUE(reads.WaitFor(1));
        EXPECT_EQ("reopened", reads.Datagrams().front().data);

        std::promise<int> written;
        socket->WriteData(std::nullopt, std::make_shared<IpAddress>(address), Port(peer.local_endpoint().port()),
                          MakeBuffer(env_.bufferFactory, "reply"),
                          [&written](int error, auto&&...) { written.set_value(error); });
        SetReceiveTimeout(&peer);
        std::string reply(16, '\0');
        udp::endpoint sender;
        // The text starts at 16 bytes to give the receive some room, and is then cut to the 5
        // bytes of the reply.
        reply.resize(peer.receive_from(boost::asio::buffer(reply), sender));
        EXPECT_EQ("reply", reply);
        // Replies after the reopening must leave from the port that the peer knows.
        EXPECT_EQ(port, sender.port());
        auto future = written.get_future();
        ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
        EXPECT_EQ(0, future.get());
        socket->Close();
        ASSERT_TRUE(test::SocketTestEnvironment::Drain(*socket));
    }
}

}  // namespace
}  // namespace network
}  // namespace tavrin
