/*
 * Checks what a UDP socket promises its users: who sent a datagram, the order and completion of
 * writes, how reading starts, grows and stops, what closing does, and how errors and environment
 * overrides are reported. Tests act from the test thread while handlers run on the socket's
 * strand, and results cross over through promises, atomics or ReadCollector. Where a test must
 * show that nothing happens, it drains the strand or waits a short while first. Some tests hold
 * the strand inside a listener until a burst has been sent, so that the burst is waiting in the
 * kernel when reading goes on. The override tests at the end work on process-wide state, namely
 * environment variables and the logger's clock.
 */
#include "Network/UdpSocket.h"

#include "Common/Network/Endpoint.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/HandOverBurst.h"
#include "Network/UdpSocketOptionsOverrides.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/WaitUntil.h"
#include "SocketTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <sstream>
#include <string>
#include <vector>

#include <boost/asio/error.hpp>

namespace tavrin {
namespace network {
namespace {

using namespace std::chrono_literals;
using test::MakeBuffer;
using test::PlainUdpPeer;
using test::ReadCollector;
using test::ToText;

// What a write handler heard, carried to the test thread. The defaults cannot pass for a success:
// error -1, no bytes and not on the socket's thread.
struct WriteResult {
    int error = -1;
    uint64_t bytes = 0;
    std::string data;
    bool onSocketThread = false;
    std::shared_ptr<const ISocketReaderWriter> socket;
};

class UdpSocketTest : public ::testing::Test {
protected:
    // Gives the text that the socket prints of itself, so that its open and closed forms can be
    // compared.
    std::string Printed(const ISocket& socket) {
        std::ostringstream stream;
        socket.Print(&stream);
        return stream.str();
    }

    test::SocketTestEnvironment env_;
};

TEST_F(UdpSocketTest, DeliversDatagramsWithTheirEndpointsAndWritesRepliesOnItsStrand) {
    auto socket = env_.CreateUdpSocket();
    ReadCollector reads;
    auto registration = socket->RegisterReadEventHandler(reads.Listener());
    socket->StartReading();
    const uint16_t localPort = socket->GetLocalEndpoint()->GetPort().GetValue();
    EXPECT_NE(0, localPort);
    // The id is made from the port that the system chose, not from the 0 that was asked for.
    EXPECT_EQ(SocketId(ProtocolType::kUdp, Port(localPort)), socket->GetSocketId());

    PlainUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(localPort, "hello"));
    ASSERT_TRUE(reads.WaitFor(1));
    const auto datagram = reads.Datagrams().front();
    EXPECT_EQ("hello", datagram.data);
    // Compares pointers: the listener must be given the very socket that was registered on.
    EXPECT_EQ(socket, datagram.socket);
    EXPECT_EQ(peer.GetPort(), datagram.addressPair->GetRemoteEndpoint()->GetPort().GetValue());
    EXPECT_EQ("127.0.0.1", datagram.addressPair->GetRemoteEndpoint()->GetIpAddress()->ToString());
    EXPECT_EQ(localPort, datagram.addressPair->GetLocalEndpoint()->GetPort().GetValue());

    std::promise<WriteResult> written;
    socket->WriteData(std::nullopt, test::Loopback(), Port(peer.GetPort()), MakeBuffer(env_.bufferFactory, "reply"),
                      [&written, socket](int error, const std::string&, uint64_t bytes,
                                         const std::shared_ptr<const ISocketReaderWriter>& writer,
                                         const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&& data) {
                          // Whether this is the socket's thread has to be asked here, inside the
                          // handler; the checks below run on the test thread.
                          written.set_value({error, bytes, ToText(data), socket->RunningInThisThread(), writer});
                      });
    uint16_t senderPort = 0;
    // The placeholder turns a time-out into an ordinary mismatch in place of an access to an empty
    // optional.
    EXPECT_EQ("reply", peer.Receive(10s, &senderPort).value_or("<nothing>"));
    // The reply must come from the port that the peer wrote to, or the peer could not match it to
    // its request.
    EXPECT_EQ(localPort, senderPort);
    auto future = written.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    const WriteResult result = future.get();
    EXPECT_EQ(0, result.error);
    EXPECT_EQ(5u, result.bytes);
    // The handler gets the written buffer back with its content, so the caller could use it again.
    EXPECT_EQ("reply", result.data);
    EXPECT_TRUE(result.onSocketThread);
    EXPECT_EQ(socket, result.socket);
}

// More senders than the socket remembers, taking turns: every datagram names its own sender.
TEST_F(UdpSocketTest, EveryDatagramNamesItsOwnSenderWhileManySendersTakeTurns) {
    constexpr size_t kSenders = 12;
    constexpr int kRounds = 3;
    auto socket = env_.CreateUdpSocket();
    ReadCollector reads;
    auto registration = socket->RegisterReadEventHandler(reads.Listener());
    socket->StartReading();
    const uint16_t localPort = socket->GetLocalEndpoint()->GetPort().GetValue();
    // Held by pointer, because a peer owns a descriptor and can be neither copied nor moved.
    std::vector<std::unique_ptr<PlainUdpPeer>> peers;
    for (size_t index = 0; index < kSenders; ++index) {
        peers.push_back(std::make_unique<PlainUdpPeer>());
    }
    for (int round = 0; round < kRounds; ++round) {
        // Each send waits for the running total: in round 1, sender 0 waits for 1 * 12 + 0 + 1 =
        // 13 datagrams. At the end there are 12 * 3 = 36.
        for (size_t index = 0; index < kSenders; ++index) {
            // The payload is the sender's index, which lets the check below find the port that the
            // datagram should name.
            ASSERT_TRUE(peers[index]->SendTo(localPort, std::to_string(index)));
            // One at a time, so that the kernel drops none.
            ASSERT_TRUE(reads.WaitFor(round * kSenders + index + 1));
        }
    }
    const auto datagrams = reads.Datagrams();
    ASSERT_EQ(kSenders * kRounds, datagrams.size());
    for (const auto& datagram : datagrams) {
        const size_t index = std::stoul(datagram.data);
        ASSERT_LT(index, kSenders);
        // With 12 senders in turn, an address kept from an earlier datagram and wrongly used again
        // would show up here as another peer's port.
        EXPECT_EQ(peers[index]->GetPort(), datagram.addressPair->GetRemoteEndpoint()->GetPort().GetValue())
            << "datagram " << datagram.data;
        EXPECT_EQ("127.0.0.1", datagram.addressPair->GetRemoteEndpoint()->GetIpAddress()->ToString());
        EXPECT_EQ(localPort, datagram.addressPair->GetLocalEndpoint()->GetPort().GetValue());
    }
}

TEST_F(UdpSocketTest, WriteMultipleDataSendsAllBuffersAsOneDatagram) {
    auto socket = env_.CreateUdpSocket();
    PlainUdpPeer peer;
    std::vector<memory::Buffer2> buffers;
    buffers.push_back(MakeBuffer(env_.bufferFactory, "first-"));
    // An empty buffer in the middle adds no bytes to the datagram but is still handed back with
    // the others.
    buffers.push_back(MakeBuffer(env_.bufferFactory, ""));
    buffers.push_back(MakeBuffer(env_.bufferFactory, "second-"));
    buffers.push_back(MakeBuffer(env_.bufferFactory, "third"));
    std::promise<std::pair<uint64_t, size_t>> written;
    socket->WriteMultipleData(test::Loopback(), Port(peer.GetPort()), std::move(buffers),
                              [&written](int error, const std::string&, uint64_t bytes, const std::shared_ptr<ISocket>&,
                                         const std::shared_ptr<IpAddress>&, Port, std::vector<memory::Buffer2>&& back) {
                                  EXPECT_EQ(0, error);
                                  written.set_value({bytes, back.size()});
                              });
    EXPECT_EQ("first-second-third", peer.Receive().value_or("<nothing>"));
    // Exactly one datagram: nothing else arrives.
    EXPECT_FALSE(peer.Receive(200ms).has_value());
    auto future = written.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    // The bytes are 6 + 0 + 7 + 5 = 18, and all four buffers come back, the empty one included.
    EXPECT_EQ(std::make_pair(uint64_t{18}, size_t{4}), future.get());
}

TEST_F(UdpSocketTest, WriteMultipleDataOfMoreFragmentsThanTheKernelGathersSendsThemAll) {
    auto socket = env_.CreateUdpSocket();
    PlainUdpPeer peer;
    std::vector<memory::Buffer2> buffers;
    std::string expected;
    // The parts run from "0," to "99,": ten of 2 bytes and ninety of 3, which makes 290 bytes.
    // Were the list cut at some number of buffers, the end of the text would be missing.
    for (int i = 0; i < 100; ++i) {
        const std::string part = std::to_string(i) + ",";
        expected += part;
        buffers.push_back(MakeBuffer(env_.bufferFactory, part));
    }
    std::promise<uint64_t> written;
    socket->WriteMultipleData(test::Loopback(), Port(peer.GetPort()), std::move(buffers),
                              [&written](int, const std::string&, uint64_t bytes, const std::shared_ptr<ISocket>&,
                                         const std::shared_ptr<IpAddress>&, Port,
                                         std::vector<memory::Buffer2>&&) { written.set_value(bytes); });
    EXPECT_EQ(expected, peer.Receive().value_or("<nothing>"));
    auto future = written.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    // The count reported to the handler must cover all 100 parts too, and not just the first group
    // sent.
    EXPECT_EQ(expected.size(), future.get());
}

TEST_F(UdpSocketTest, ReadBufferGrowsPastLargeDatagramsAndStopReadingResetsIt) {
    auto socket = env_.CreateUdpSocket({}, 2000);
    // The size of the read buffer is asked of the concrete class, so the test needs the socket as
    // that type.
    auto* udp = dynamic_cast<UdpSocket*>(socket.get());
    ASSERT_NE(nullptr, udp);
    ReadCollector reads;
    auto registration = socket->RegisterReadEventHandler(reads.Listener());
    socket->StartReading();
    PlainUdpPeer peer;
    const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();

    // One byte below the buffer's size and exactly at it: a datagram that fills the buffer
    // completely is whole and must not be taken for a cut one.
    ASSERT_TRUE(peer.SendTo(port, std::string(1999, 'a')));
    ASSERT_TRUE(peer.SendTo(port, std::string(2000, 'b')));
    ASSERT_TRUE(reads.WaitFor(2));
    // Cut short: dropped, and the buffer grows to three times its size.
    ASSERT_TRUE(peer.SendTo(port, std::string(2001, 'c')));
    // 2001 bytes do not fit into 2000, so the size becomes 3 * 2000 = 6000. The wait matters: the
    // next datagram fits only after the buffer has grown.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return udp->GetReadBufferSize() == 6000; }));
    ASSERT_TRUE(peer.SendTo(port, std::string(5000, 'd')));
    // The third delivery is the one of 5000 bytes, since the cut datagram never reaches the
    // listener.
    ASSERT_TRUE(reads.WaitFor(3));
    const auto datagrams = reads.Datagrams();
    ASSERT_EQ(3u, datagrams.size());
    EXPECT_EQ(std::string(1999, 'a'), datagrams[0].data);
    EXPECT_EQ(std::string(2000, 'b'), datagrams[1].data);
    EXPECT_EQ(std::string(5000, 'd'), datagrams[2].data);

    std::promise<bool> stopped;
    socket->StopReading([&stopped](bool result, const std::shared_ptr<ISocket>&) { stopped.set_value(result); });
    auto future = stopped.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    // True means that there was a read loop to stop.
    EXPECT_TRUE(future.get());
    // Stopping goes back to the class default and not to the 2000 bytes this socket was made with.
    EXPECT_EQ(UdpSocket::kDefaultReadBufferSize, udp->GetReadBufferSize());

    // Stopping again has nothing to stop and answers on the caller's thread.
    bool again = true;
    // The variable starts as true, so finding false right after the call shows that the handler
    // ran, and ran before StopReading returned.
    socket->StopReading([&again](bool result, const std::shared_ptr<ISocket>&) { again = result; });
    EXPECT_FALSE(again);
}

TEST_F(UdpSocketTest, ReadListenersComeAndGoWhileDatagramsArrive) {
    auto socket = env_.CreateUdpSocket();
    // Reading starts before there is a listener, so datagrams may arrive when nobody is
    // registered.
    socket->StartReading();
    PlainUdpPeer peer;
    const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();
    // Counted but not compared with a number: how many datagrams meet a listener depends on
    // timing.
    std::atomic<int> delivered{0};
    // Sends without pacing and ignores the results, because lost datagrams do not matter to this
    // test.
    std::thread sender([&] {
        for (int i = 0; i < 300; ++i) {
            peer.SendTo(port, "datagram");
        }
    });
    for (int i = 0; i < 300; ++i) {
        // The registration ends with each turn of the loop, so listeners are added and removed
        // while the socket may be delivering on another thread.
        auto registration = socket->RegisterReadEventHandler(
            [&delivered](const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                         const std::shared_ptr<SenderReceiverSocketAddressPair>&) {
                ++delivered;
                return true;
            });
    }
    // Joined first, so that "last" really is the last datagram sent.
    sender.join();
    ReadCollector reads;
    auto registration = socket->RegisterReadEventHandler(reads.Listener());
    ASSERT_TRUE(peer.SendTo(port, "last"));
    // Looks at the newest record only, since datagrams left over from the burst may reach the new
    // listener before it.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        const auto datagrams = reads.Datagrams();
        return !datagrams.empty() && datagrams.back().data == "last";
    }));
}

TEST_F(UdpSocketTest, AListenerThatStopsReadingOrClosesEndsTheLoopWithoutAnError) {
    // Both ways of ending the loop from inside a delivery must behave alike: no further delivery
    // and no error event.
    for (const bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "stop reading");
        auto socket = env_.CreateUdpSocket();
        std::atomic<int> errors{0};
        auto errorRegistration = socket->RegisterErrorEventHandler(
            [&errors](const int&, const std::string&, const std::shared_ptr<ISocket>&) {
                ++errors;
                return true;
            });
        std::atomic<int> reads{0};
        auto registration = socket->RegisterReadEventHandler(
            [&reads, &socket, close](const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                                     const std::shared_ptr<SenderReceiverSocketAddressPair>&) {
                ++reads;
                if (close) {
                    // Runs on the socket's own thread, in the middle of a delivery, so neither
                    // call may wait for the read loop to end.
                    socket->Close();
                } else {
                    socket->StopReading([](bool, const std::shared_ptr<ISocket>&) {});
                }
                return true;
            });
        socket->StartReading();
        PlainUdpPeer peer;
        const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();
        ASSERT_TRUE(peer.SendTo(port, "first"));
        // The first delivery has begun before the second datagram is sent; that one must then find
        // no reader.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return reads.load() == 1; }));
        ASSERT_TRUE(peer.SendTo(port, "second"));
        // The first drain runs what is already queued. The pause gives a late completion time to
        // be queued, and the second drain runs that too before the counts are read.
        ASSERT_TRUE(test::SocketTestEnvironment::Drain(*socket));
        std::this_thread::sleep_for(20ms);
        ASSERT_TRUE(test::SocketTestEnvironment::Drain(*socket));
        EXPECT_EQ(1, reads.load());
        // A receive that ends because of the stop or close is the expected outcome and must not be
        // reported as an error.
        EXPECT_EQ(0, errors.load());
    }
}

TEST_F(UdpSocketTest, StopReadingOnASocketThatNeverReadAnswersFalseAtOnce) {
    auto socket = env_.CreateUdpSocket();
    // Empty until the handler runs, which keeps "not called" apart from "called with false".
    std::optional<bool> stopped;
    std::shared_ptr<ISocket> reported;
    socket->StopReading([&](bool result, const std::shared_ptr<ISocket>& s) {
        stopped = result;
        reported = s;
    });
    // Read without waiting: the handler must have run inside the StopReading call.
    EXPECT_EQ(std::optional<bool>(false), stopped);
    EXPECT_EQ(socket, reported);
}

TEST_F(UdpSocketTest, CloseRaisesOneClosedEventEndsRegistrationsAndRefusesLaterWrites) {
    auto socket = env_.CreateUdpSocket();
    std::atomic<int> closed{0};
    auto closedRegistration = socket->RegisterClosedEventHandler([&closed](const std::shared_ptr<ISocket>&) {
        ++closed;
        return true;
    });
    std::atomic<int> disposed{0};
    // The socket takes this over and must dispose of it when it closes, exactly once even though
    // Close is called twice.
    socket->AddDisposable(env_.services.disposableFactory->CreateAllDisposable([&disposed] { ++disposed; }));
    // Taken while the socket is open, to be compared with the text after closing.
    const std::string openText = Printed(*socket);

    socket->Close();
    // Closing twice is allowed, and the second call must raise no second event.
    socket->Close();
    // The counts below are final only when the work queued by both calls has run.
    ASSERT_TRUE(test::SocketTestEnvironment::Drain(*socket));
    EXPECT_EQ(1, closed.load());
    EXPECT_EQ(1, disposed.load());
    EXPECT_FALSE(socket->IsOpen());
    const std::string closedText = Printed(*socket);
    // The closed text is the open one with a mark put in after the bracket: "UdpSocket[abc]" would
    // become "UdpSocket[Closed: abc]". The details printed before the close are therefore still
    // there after it.
    EXPECT_EQ("UdpSocket[Closed: " + openText.substr(std::string("UdpSocket[").size()), closedText);

    // A later write is not sent, but its handler hears why.
    std::promise<std::pair<int, std::string>> answered;
    PlainUdpPeer peer;
    socket->WriteData(
        std::nullopt, test::Loopback(), Port(peer.GetPort()), MakeBuffer(env_.bufferFactory, "late"),
        [&answered](int error, const std::string&, uint64_t bytes, const std::shared_ptr<const ISocketReaderWriter>&,
                    const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&& data) {
            EXPECT_EQ(0u, bytes);
            answered.set_value({error, ToText(data)});
        });
    auto answer = answered.get_future();
    ASSERT_EQ(std::future_status::ready, answer.wait_for(10s));
    // The refused write reports EBADF and no bytes sent, and hands its buffer back untouched.
    EXPECT_EQ(std::make_pair(static_cast<int>(EBADF), std::string("late")), answer.get());
    std::promise<int> multipleAnswered;
    std::vector<memory::Buffer2> buffers;
    buffers.push_back(MakeBuffer(env_.bufferFactory, "later"));
    // The call for several buffers has its own kind of handler and must answer with the same
    // error.
    socket->WriteMultipleData(
        test::Loopback(), Port(peer.GetPort()), std::move(buffers),
        [&multipleAnswered](int error, const std::string&, uint64_t, const std::shared_ptr<ISocket>&,
                            const std::shared_ptr<IpAddress>&, Port,
                            std::vector<memory::Buffer2>&&) { multipleAnswered.set_value(error); });
    auto multipleAnswer = multipleAnswered.get_future();
    ASSERT_EQ(std::future_status::ready, multipleAnswer.wait_for(10s));
    EXPECT_EQ(EBADF, multipleAnswer.get());
    // The answers alone do not show that nothing was sent, so the peer listens for a moment as
    // well.
    EXPECT_FALSE(peer.Receive(100ms).has_value());
}

TEST_F(UdpSocketTest, ThrowingReadListenerIsLoggedAndTheReadLoopGoesOn) {
    // In place before the socket exists, so that it sees what is logged during the whole test.
    tavrin::test::CapturingLogSink logs;
    auto socket = env_.CreateUdpSocket();
    ReadCollector reads;
    std::atomic<int> calls{0};
    auto listener = reads.Listener();
    auto registration =
        socket->RegisterReadEventHandler([&](const std::shared_ptr<ISocketReaderWriter>& s, memory::Buffer2&& data,
                                             const std::shared_ptr<SenderReceiverSocketAddressPair>& pair) -> bool {
            // The count rises before the throw, so the first call fails and later ones reach the
            // collector.
            if (calls++ == 0) {
                throw std::runtime_error("listener failure");
            }
            return listener(s, std::move(data), pair);
        });
    socket->StartReading();
    PlainUdpPeer peer;
    const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();
    ASSERT_TRUE(peer.SendTo(port, "one"));
    // The second datagram is sent only when the first has reached the listener, so it is the one
    // that shows the loop still running.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return calls.load() == 1; }));
    ASSERT_TRUE(peer.SendTo(port, "two"));
    ASSERT_TRUE(reads.WaitFor(1));
    EXPECT_EQ("two", reads.Datagrams().front().data);
    // Checked after "two" has arrived: by then the exception of the first delivery has been dealt
    // with.
    EXPECT_TRUE(logs.Contains("listener failure"));
}

TEST_F(UdpSocketTest, SendToTheOtherFamilyRaisesTheErrorEventAndAnswersTheHandlerWithIt) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto socket = env_.CreateUdpSocket();
    EXPECT_TRUE(socket->CanSendToAddress(test::Loopback()));
    const auto v6 = std::make_shared<IpAddress>(boost::asio::ip::address_v6::loopback());
    EXPECT_FALSE(socket->CanSendToAddress(v6));

    // A promise can be set once, so this test also counts on a single error event for the failed
    // send.
    std::promise<std::pair<int, std::shared_ptr<ISocket>>> error;
    auto registration = socket->RegisterErrorEventHandler(
        [&error](const int& code, const std::string&, const std::shared_ptr<ISocket>& s) {
            error.set_value({code, s});
            return true;
        });
    std::promise<int> handled;
    socket->WriteData(
        std::nullopt, v6, Port(9), MakeBuffer(env_.bufferFactory, "x"),
        [&handled](int code, const std::string&, uint64_t, const std::shared_ptr<const ISocketReaderWriter>&,
                   const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&) { handled.set_value(code); });
    auto future = error.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    const auto reported = future.get();
    // Only that there is an error is checked, as the exact code for a send to the wrong family is
    // up to the system.
    EXPECT_NE(0, reported.first);
    EXPECT_EQ(socket, reported.second);
    // The handler hears the same error, after the error event.
    auto handledFuture = handled.get_future();
    ASSERT_EQ(std::future_status::ready, handledFuture.wait_for(10s));
    // Both listeners must hear one and the same code, whatever it is.
    EXPECT_EQ(reported.first, handledFuture.get());
}

// A burst waits in the kernel while the listener holds the first datagram; the socket then takes it with
// as few system calls as it can. One datagram is cut short: it is dropped and grows the read buffer once,
// and every other one arrives whole, in order, naming its own sender.
TEST_F(UdpSocketTest, ABurstWaitingInTheKernelArrivesWholeInOrderWithItsSenders) {
    constexpr int kDatagrams = 40;
    // The place in the burst of the datagram that is too large, with whole ones both before and
    // behind it.
    constexpr int kCut = 17;
    auto socket = env_.CreateUdpSocket();
    auto* udp = dynamic_cast<UdpSocket*>(socket.get());
    ASSERT_NE(nullptr, udp);
    ReadCollector reads;
    std::promise<void> firstArrived;
    std::promise<void> burstSent;
    std::shared_future<void> released = burstSent.get_future().share();
    // Used by the listener alone, which the strand runs one call at a time, so it needs no lock.
    bool first = true;
    auto listener = reads.Listener();
    auto registration = socket->RegisterReadEventHandler(
        [&, listener](const std::shared_ptr<ISocketReaderWriter>& reader, memory::Buffer2&& data,
                      const std::shared_ptr<SenderReceiverSocketAddressPair>& pair) mutable {
            if (first) {
                first = false;
                firstArrived.set_value();
                // Holds the strand, and with it the read loop, until the test has sent everything;
                // the burst has to pile up in the kernel meanwhile.
                released.wait();
            }
            return listener(reader, std::move(data), pair);
        });
    socket->StartReading();
    const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();
    PlainUdpPeer peers[3];
    ASSERT_TRUE(peers[0].SendTo(port, "start"));
    // The listener must be holding the strand before the burst is sent, or the socket would take
    // the datagrams one by one.
    ASSERT_EQ(std::future_status::ready, firstArrived.get_future().wait_for(10s));
    std::vector<std::pair<std::string, uint16_t>> expected{{"start", peers[0].GetPort()}};
    for (int index = 0; index < kDatagrams; ++index) {
        // Three senders in turn, so that neighbours in one batch have different addresses and a
        // mix-up of senders shows.
        const PlainUdpPeer& peer = peers[index % 3];
        // 100 bytes more than the read buffer holds, so the kernel cuts this one.
        const std::string text = index == kCut ? std::string(UdpSocket::kDefaultReadBufferSize + 100, 'x')
                                               : "datagram " + std::to_string(index);
        ASSERT_TRUE(peer.SendTo(port, text));
        // The cut datagram is left out: with "start" and 39 whole ones, 40 deliveries are
        // expected.
        if (index != kCut) {
            expected.emplace_back(text, peer.GetPort());
        }
    }
    burstSent.set_value();
    ASSERT_TRUE(reads.WaitFor(expected.size()));
    EXPECT_FALSE(reads.WaitFor(expected.size() + 1, 100ms)) << "the cut datagram was delivered";
    const auto datagrams = reads.Datagrams();
    ASSERT_EQ(expected.size(), datagrams.size());
    for (size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(expected[index].first, datagrams[index].data) << "datagram " << index;
        EXPECT_EQ(expected[index].second, datagrams[index].addressPair->GetRemoteEndpoint()->GetPort().GetValue())
            << "datagram " << index;
    }
    // Three times the default means that it grew once. A second growth for the same burst would
    // give nine times.
    EXPECT_EQ(UdpSocket::kDefaultReadBufferSize * 3, udp->GetReadBufferSize());
}

// Counts the ends of the hand-over bursts it deferred to, with the deliveries seen by then.
class UdpSocketTestBurstReceiver : public threading::HandOverBurst::IReceiver,
                                   public std::enable_shared_from_this<UdpSocketTestBurstReceiver> {
public:
    // Notes how many deliveries had been made when the burst ended, which shows both how often the
    // receiver was told and when.
    void OnHandOverBurstEnd() override { deliveriesAtEnds.push_back(deliveries.load()); }
    std::weak_ptr<threading::HandOverBurst::IReceiver> GetWeakHandOverReceiver() override { return weak_from_this(); }

    // Atomic because the listener changes them on the socket's thread and the test thread reads
    // the deferred count.
    std::atomic<int> deliveries{0};
    std::atomic<int> deferred{0};
    // Has no lock: the test reads it in a job posted to the socket, behind the burst, and passes a
    // copy through a promise.
    std::vector<int> deliveriesAtEnds;
};

// The datagrams that one wake-up of the read loop delivers are one hand-over burst: a listener that hands
// them on to a consumer thread wakes it once, after the last.
TEST_F(UdpSocketTest, DatagramsDeliveredInOneWakeUpAreOneHandOverBurst) {
    constexpr int kDatagrams = 5;
    auto socket = env_.CreateUdpSocket();
    const auto receiver = std::make_shared<UdpSocketTestBurstReceiver>();
    std::promise<void> firstArrived;
    std::promise<void> burstSent;
    std::shared_future<void> released = burstSent.get_future().share();
    std::promise<std::vector<int>> ends;
    auto registration =
        socket->RegisterReadEventHandler([&](const std::shared_ptr<ISocketReaderWriter>&, memory::Buffer2&&,
                                             const std::shared_ptr<SenderReceiverSocketAddressPair>&) {
            // True for the first delivery only, as the count rises further down. It keeps the
            // strand busy until the other five datagrams are in the kernel.
            if (receiver->deliveries.load() == 0) {
                firstArrived.set_value();
                released.wait();
            }
            // Counts the deliveries for which the deferral was accepted, which the check below
            // takes as proof of an open burst.
            receiver->deferred += threading::HandOverBurst::Defer(*receiver) ? 1 : 0;
            // The sixth delivery is the last: "start" and the five of the burst.
            if (++receiver->deliveries == kDatagrams + 1) {
                // Told on this thread once this delivery's burst is over.
                socket->Post([&] { ends.set_value(receiver->deliveriesAtEnds); }, "ends");
            }
            return true;
        });
    socket->StartReading();
    const uint16_t port = socket->GetLocalEndpoint()->GetPort().GetValue();
    PlainUdpPeer peer;
    ASSERT_TRUE(peer.SendTo(port, "start"));
    ASSERT_EQ(std::future_status::ready, firstArrived.get_future().wait_for(10s));
    for (int index = 0; index < kDatagrams; ++index) {
        ASSERT_TRUE(peer.SendTo(port, "datagram " + std::to_string(index)));
    }
    burstSent.set_value();
    auto told = ends.get_future();
    ASSERT_EQ(std::future_status::ready, told.wait_for(10s));
    EXPECT_EQ(receiver->deferred.load(), kDatagrams + 1) << "every delivery was inside a burst";
    // A list with the single entry 6. Being told after each datagram would give 1, 2, 3 and so on,
    // and a separate burst for "start" would give 1, 6.
    EXPECT_EQ(told.get(), std::vector<int>{kDatagrams + 1}) << "told once, after the last datagram";
}

// A write without a handler goes to the kernel at once when nothing is queued ahead of it; one with a handler
// still completes on the strand. Their order holds, and a failed direct write reaches the error event on the
// strand.
TEST_F(UdpSocketTest, WritesWithoutHandlersKeepTheirOrderAndReportFailuresOnTheStrand) {
    constexpr int kWrites = 20;
    auto socket = env_.CreateUdpSocket();
    PlainUdpPeer peer;
    std::atomic<int> handled{0};
    for (int index = 0; index < kWrites; ++index) {
        ISocketReaderWriter::WriteHandlerType handler;
        // Gives a handler to writes 2, 7, 12 and 17, so that both kinds follow each other in both
        // orders; 20 / 5 = 4 handlers must answer.
        if (index % 5 == 2) {
            handler = [&handled](int, const std::string&, uint64_t, const std::shared_ptr<const ISocketReaderWriter>&,
                                 const std::shared_ptr<IpAddress>&, Port, memory::Buffer2&&) { ++handled; };
        }
        socket->WriteData(std::nullopt, test::Loopback(), Port(peer.GetPort()),
                          MakeBuffer(env_.bufferFactory, std::to_string(index)), std::move(handler));
    }
    for (int index = 0; index < kWrites; ++index) {
        // Loopback keeps the order of sending, so a write without a handler that overtook a queued
        // one would show here.
        EXPECT_EQ(std::to_string(index), peer.Receive().value_or("<nothing>"));
    }
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return handled == kWrites / 5; }));

    std::promise<std::pair<int, bool>> error;
    auto registration = socket->RegisterErrorEventHandler(
        [&error, socket](const int& code, const std::string&, const std::shared_ptr<ISocket>&) {
            // Asked inside the event, because the failing write is made on the test thread and the
            // event must not run there.
            error.set_value({code, socket->RunningInThisThread()});
            return true;
        });
    // A send to the other address family fails, and the socket reports its first error as a fault.
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto v6 = std::make_shared<IpAddress>(boost::asio::ip::address_v6::loopback());
    // An empty handler takes the direct way to the kernel, so the error event is the one place
    // where this failure can be seen.
    socket->WriteData(std::nullopt, v6, Port(9), MakeBuffer(env_.bufferFactory, "x"),
                      ISocketReaderWriter::WriteHandlerType());
    auto future = error.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    const auto reported = future.get();
    EXPECT_NE(0, reported.first);
    EXPECT_TRUE(reported.second) << "the error event ran off the strand";
}

TEST_F(UdpSocketTest, ReadingAClosedSocketReportsTheErrorOnceAndEndsTheLoop) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    auto socket = env_.CreateUdpSocket();
    socket->Close();
    // The close must be complete before reading starts, so that the read meets a socket that is
    // already closed.
    ASSERT_TRUE(test::SocketTestEnvironment::Drain(*socket));
    std::promise<int> error;
    auto registration = socket->RegisterErrorEventHandler(
        [&error](const int& code, const std::string&, const std::shared_ptr<ISocket>&) {
            // Setting a promise twice throws, so the handler is written for exactly one error.
            error.set_value(code);
            return true;
        });
    socket->StartReading();
    auto future = error.get_future();
    ASSERT_EQ(std::future_status::ready, future.wait_for(10s));
    EXPECT_EQ(EBADF, future.get());
}

TEST_F(UdpSocketTest, FactoryRefusesReadConcurrencyOtherThanOneAndGivesEachSocketItsOwnStrand) {
    // No concurrency and more than one are both refused. The value 1 is accepted below, and the
    // environment's own factory shows that giving none works as well.
    for (const std::optional<uint64_t> value : {std::optional<uint64_t>(0), std::optional<uint64_t>(4)}) {
        EXPECT_THROW(UdpSocketFactory(value, env_.bufferFactory, env_.strandFactory, env_.services.eventHandlerFactory,
                                      env_.singleRegistrationEventHandlerFactory),
                     system::TavrinException);
    }
    EXPECT_NO_THROW(UdpSocketFactory(1, env_.bufferFactory, env_.strandFactory, env_.services.eventHandlerFactory,
                                     env_.singleRegistrationEventHandlerFactory));
    auto first = env_.CreateUdpSocket();
    auto second = env_.CreateUdpSocket();
    // Each socket has a strand of its own, so one busy socket does not hold up another, while both
    // strands run on the same loop.
    EXPECT_NE(first->GetDispatcherId(), second->GetDispatcherId());
    EXPECT_EQ(first->GetUnderlyingDispatcherId(), second->GetUnderlyingDispatcherId());
    EXPECT_TRUE(first->IsThreadSafe());
    EXPECT_EQ(env_.ioService, first->GetIoService());
}

// Each case runs in its own process (one test per process under ctest), but the variable is
// still put back so that the cases stay independent when run together.
class ScopedVariable {
public:
    // Without a value the variable is removed, so that one set outside the test cannot change the
    // result.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Leaves the variable unset, whatever it held before.
    ~ScopedVariable() { ::unsetenv(name_); }

private:
    // Not copied, so the name must live as long as the object; the tests pass constants.
    const char* name_;
};

TEST(UdpSocketOptionsOverridesTest, AcceptsDecimalCountsAndRefusesEverythingElse) {
    struct Case {
        const char* name;
        std::optional<std::string> text;
        uint64_t expected;
        // A part of the expected log text; null means that nothing at all may be logged.
        const char* logged;
    };
    const uint64_t kDefault = UdpSocketOptions::kDefaultReceiveBufferSize;
    // Only plain decimal digits up to the largest int are taken, so 2147483647 passes and
    // 2147483648 does not. A refused text gives the default and a log line naming it, while a
    // value equal to the default changes nothing and is not logged.
    const Case cases[] = {
        {"unset", std::nullopt, kDefault, nullptr},
        {"same as the default", "1122304", kDefault, nullptr},
        {"smaller", "262144", 262144, "Overriding UDP receive buffer size in bytes default [1122304] with [262144]"},
        {"zero", "0", 0, "with [0]"},
        {"largest int", "2147483647", 2147483647, "with [2147483647]"},
        {"empty", "", kDefault, "Unable to convert string []"},
        {"not a number", "big", kDefault, "Unable to convert string [big]"},
        {"trailing text", "100kB", kDefault, "Unable to convert string [100kB]"},
        {"negative", "-5", kDefault, "Unable to convert string [-5]"},
        {"plus sign", "+5", kDefault, "Unable to convert string [+5]"},
        {"past an int", "2147483648", kDefault, "larger than the largest buffer size [2147483647]"},
        {"past 64 bits", "99999999999999999999999", kDefault, "Unable to convert string [99999999999999999999999]"},
    };
    const auto logger = std::make_shared<logging::Logger>("UDP", boost::none, false);
    tavrin::test::SettableTimeProvider clock;
    // The logger's clock belongs to the whole process and now points at a local object, so the old
    // one has to be put back before this test ends.
    const environment::ITimeProvider* previous = logging::Logger::timeProvider_.exchange(&clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new sink for each case, so that a message from the case before cannot satisfy this
        // one.
        tavrin::test::CapturingLogSink logs;
        ScopedVariable variable(UdpSocketOptionsOverrides::kReceiveBufferOverrideVariable, c.text);
        // A fresh throttle window for every case.
        clock.Advance(3s);
        EXPECT_EQ(c.expected, UdpSocketOptionsOverrides::GetReceiveBufferSizeInBytes(kDefault, logger));
        if (c.logged != nullptr) {
            EXPECT_TRUE(logs.Contains(c.logged));
        } else {
            // Stricter than a search for one text: not a single line may have been logged.
            EXPECT_TRUE(logs.Lines().empty());
        }
    }
    logging::Logger::timeProvider_.store(previous);
}

TEST(UdpSocketOptionsOverridesTest, SendOverrideReplacesAGivenSize) {
    const auto logger = std::make_shared<logging::Logger>("UDP", boost::none, false);
    {
        // In a block of its own, so that its destructor has run before the variable is set for the
        // second half.
        ScopedVariable variable(UdpSocketOptionsOverrides::kSendBufferOverrideVariable, std::nullopt);
        EXPECT_EQ(65536u, UdpSocketOptionsOverrides::GetSendBufferSizeInBytes(65536, logger));
    }
    tavrin::test::CapturingLogSink logs;
    ScopedVariable variable(UdpSocketOptionsOverrides::kSendBufferOverrideVariable, std::string("131072"));
    // The override wins over the size that the caller asked for, here 131072 over 65536.
    EXPECT_EQ(131072u, UdpSocketOptionsOverrides::GetSendBufferSizeInBytes(65536, logger));
    EXPECT_TRUE(logs.Contains("Overriding UDP send buffer size in bytes default [65536] with [131072]"));
}

TEST_F(UdpSocketTest, SocketsAreMadeWithAnOverrideThatIsRefused) {
    // Set after the fixture has built its factory. The message is logged all the same, so the
    // override is read when a socket is made.
    ScopedVariable variable(UdpSocketOptionsOverrides::kSendBufferOverrideVariable, std::string("not-a-size"));
    tavrin::test::CapturingLogSink logs;
    auto socket = env_.CreateUdpSocket();
    // A bad override must not keep the socket from opening; it is logged and otherwise passed
    // over.
    EXPECT_TRUE(socket->IsOpen());
    EXPECT_TRUE(logs.Contains("Unable to convert string [not-a-size]"));
}

}  // namespace
}  // namespace network
}  // namespace tavrin
