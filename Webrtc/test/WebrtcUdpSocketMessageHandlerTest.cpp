/*
 * Feeds datagrams to the host and TURN handlers and checks where each one ends up and what the
 * read returns. The host handler filters the sender, sorts by content, and passes STUN and DTLS on
 * within the call, while RTP and RTCP share a bounded queue that a task on the dispatcher empties.
 * The manual dispatcher runs nothing until told to, so tests can look at the state before and
 * after that hop. The TURN handler applies no filter and gives everything to STUN, unless a TURN
 * message handler takes the datagram first.
 */
#include "MediaDatagramHop.h"
#include "WebrtcTurnSocketMessageHandler.h"
#include "WebrtcUdpSocketMessageHandler.h"

#include "SharedUdpTestDoubles.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// The leading bytes decide the class: 0x00 begins a STUN request and 0x16 a DTLS handshake record.
// RTP and RTCP both start with version 2 in the top bits, so the second byte separates them: 0x60
// is payload type 96, 0xC9 is 201, a receiver report. The samples are cut short, which is enough
// because the managers behind the handler are doubles.
const Bytes kStun = {0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42};
const Bytes kDtls = {0x16, 0xFE, 0xFD, 0x00};
const Bytes kRtp = {0x80, 0x60, 0x00, 0x01};
const Bytes kRtcp = {0x81, 0xC9, 0x00, 0x07};
const Bytes kUnknown = {0x40, 0x00};

struct HandlerFixture {
    // Runs after the member initializers below, so every double exists by the time it is passed
    // in.
    HandlerFixture() {
        handler = std::make_shared<WebrtcUdpSocketMessageHandler>(
            threadsafeDispatcher, filter, stun, dtls, rtp, rtcp, std::make_shared<environment::TimeProvider>(),
            std::make_shared<logging::Logger>("HandlerTest", boost::none, false));
    }
    // The result is the handler's own answer. For media read off the dispatcher, true means
    // queued, not yet delivered.
    bool Read(const Bytes& bytes, uint16_t remotePort = 6000) {
        return handler->TryHandleRead(socket, MakeBuffer(bytes), Pair(remotePort));
    }

    std::shared_ptr<ManualDispatcher> dispatcher = std::make_shared<ManualDispatcher>();
    // Keeps alive the dispatcher that the handler refers to only weakly; a test drops it to
    // simulate its loss.
    std::shared_ptr<threading::ThreadsafeDispatcher> threadsafeDispatcher =
        std::make_shared<threading::ThreadsafeDispatcher>(dispatcher);
    std::shared_ptr<FakeIpAddressFilter> filter = std::make_shared<FakeIpAddressFilter>();
    std::shared_ptr<RecordingStunHandler> stun = std::make_shared<RecordingStunHandler>();
    std::shared_ptr<RecordingDtlsManager> dtls = std::make_shared<RecordingDtlsManager>();
    std::shared_ptr<RecordingRtpManager> rtp = std::make_shared<RecordingRtpManager>();
    std::shared_ptr<RecordingRtcpManager> rtcp = std::make_shared<RecordingRtcpManager>();
    std::shared_ptr<FakeSocket> socket = std::make_shared<FakeSocket>();
    std::shared_ptr<WebrtcUdpSocketMessageHandler> handler;
};

// Each class reaches its own manager with the bytes as read; RTP and RTCP only on the dispatcher.
TEST(WebrtcUdpSocketMessageHandlerTest, RoutesEachClassToItsManager) {
    HandlerFixture f;
    EXPECT_TRUE(f.Read(kStun));
    EXPECT_TRUE(f.Read(kDtls));
    EXPECT_TRUE(f.Read(kRtp));
    EXPECT_TRUE(f.Read(kRtcp));
    EXPECT_EQ(f.stun->packets, std::vector<Bytes>{kStun});
    EXPECT_EQ(f.dtls->packets, std::vector<Bytes>{kDtls});
    // STUN and DTLS have already arrived here, while media still waits for the dispatcher to run.
    EXPECT_TRUE(f.rtp->packets.empty());
    EXPECT_TRUE(f.rtcp->packets.empty());
    // RTP and RTCP of one burst travel in one hop.
    EXPECT_EQ(f.dispatcher->Queued(), 1u);
    EXPECT_EQ(f.dispatcher->RunAll(), 1u);
    EXPECT_EQ(f.rtp->packets, std::vector<Bytes>{kRtp});
    EXPECT_EQ(f.rtcp->packets, std::vector<Bytes>{kRtcp});
    EXPECT_EQ(f.handler->GetStunLog().GetPacketCounter(), 1u);
    // One RTP and one RTCP datagram were read, so a count of one shows that RTCP is not added to
    // the RTP log.
    EXPECT_EQ(f.handler->GetRtpLog().GetPacketCounter(), 1u);
}

TEST(WebrtcUdpSocketMessageHandlerTest, ResultsFollowTheManagersAndTheDispatcher) {
    HandlerFixture f;
    f.stun->answer = false;
    EXPECT_TRUE(f.Read(kStun)) << "STUN failures are the STUN manager's own";
    f.dtls->answer = false;
    EXPECT_FALSE(f.Read(kDtls));
    // When the read already happens on the dispatcher, the handler delivers directly and queues
    // nothing.
    f.dispatcher->onDispatcher = true;
    EXPECT_TRUE(f.Read(kRtp));
    EXPECT_EQ(f.rtp->packets, std::vector<Bytes>{kRtp}) << "handed on before the call returned";
    EXPECT_EQ(f.dispatcher->Queued(), 0u);
    f.dispatcher->onDispatcher = false;

    // The handler never keeps the dispatcher alive; without it media is dropped.
    f.threadsafeDispatcher.reset();
    // Both fixture references have to go, since threadsafeDispatcher was built around this one.
    // STUN still succeeds afterwards because it does not take the hop.
    f.dispatcher.reset();
    EXPECT_FALSE(f.Read(kRtp));
    EXPECT_FALSE(f.Read(kRtcp));
    EXPECT_TRUE(f.Read(kStun));
}

TEST(WebrtcUdpSocketMessageHandlerTest, DisallowedSenderIsDroppedWhateverTheClassWithThrottledLine) {
    HandlerFixture f;
    f.filter->rejected = "192.0.2.66";
    tavrin::test::CapturingLogSink sink;
    // Even the unrecognisable datagram is covered by the address check, so the sender is judged
    // before the class matters.
    for (const Bytes& bytes : {kStun, kDtls, kRtp, kRtcp, kUnknown}) {
        EXPECT_FALSE(f.handler->TryHandleRead(f.socket, MakeBuffer(bytes), Pair(7000, "192.0.2.66")));
    }
    EXPECT_TRUE(f.stun->packets.empty());
    EXPECT_TRUE(f.dtls->packets.empty());
    EXPECT_EQ(f.dispatcher->Queued(), 0u);
    size_t lines = 0;
    for (const auto& line : sink.Lines()) {
        if (line.message.find("packet on disallowed ip address over [") != std::string::npos) {
            ++lines;
            // The loop starts with kStun, so the single line let through describes that datagram;
            // the other four fall into the throttled period.
            EXPECT_NE(line.message.find("Received [stun]"), std::string::npos) << line.message;
        }
    }
    EXPECT_EQ(lines, 1u) << "one line per 2 seconds";
    // Another sender still passes.
    EXPECT_TRUE(f.Read(kStun, 7001));
}

// Anyone can send anything to the port: unknown datagrams are dropped with a cut, throttled line and no
// debug assertion.
TEST(WebrtcUdpSocketMessageHandlerTest, UnknownDatagramsAreReportedCutAndDropped) {
    HandlerFixture f;
    tavrin::test::CapturingLogSink sink;
    // Written out in full, 2000 bytes at about three characters each would need some 6000
    // characters, so the length check proves the cut.
    Bytes big(2000, 0x41);
    EXPECT_FALSE(f.Read(big));
    // An empty datagram has no first byte to sort by and has to be refused like any other unknown
    // one.
    EXPECT_FALSE(f.Read({}));
    EXPECT_FALSE(f.Read(kUnknown));
    size_t lines = 0;
    for (const auto& line : sink.Lines()) {
        if (line.message.find("An unrecognizable packet has been received on socket [") != std::string::npos) {
            ++lines;
            EXPECT_LE(line.message.size(), WebrtcUdpSocketMessageHandler::kMaximumReportLength);
            // Holds because the large datagram came first and used up the one line; the next two
            // reads are throttled.
            EXPECT_NE(line.message.find("41 41 41"), std::string::npos);
        }
    }
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(f.stun->packets.empty());
    EXPECT_EQ(f.dispatcher->Queued(), 0u);
}

TEST(WebrtcUdpSocketMessageHandlerTest, ManagerExceptionsStayInside) {
    HandlerFixture f;
    f.stun->throwing = true;
    // A throw gives false, whereas a plain refusal by the STUN manager still gives true.
    EXPECT_FALSE(f.Read(kStun));
    f.rtp->throwing = true;
    // Accepted although the manager will throw: the failure happens later, inside RunAll, when the
    // read has long returned.
    EXPECT_TRUE(f.Read(kRtp));
    EXPECT_TRUE(f.Read(kRtcp));
    EXPECT_NO_THROW(f.dispatcher->RunAll());
    EXPECT_EQ(f.rtcp->packets, std::vector<Bytes>{kRtcp}) << "a throwing datagram does not lose the next";
}

// A stalled dispatcher cannot make the queue grow without bound.
TEST(WebrtcUdpSocketMessageHandlerTest, QueueTowardsTheDispatcherIsCapped) {
    HandlerFixture f;
    // Nothing drains during this loop, so it fills the queue to exactly its capacity and the next
    // read has to fail.
    for (size_t i = 0; i < MediaDatagramHop::kCapacity; ++i) {
        ASSERT_TRUE(f.Read(kRtp));
    }
    EXPECT_FALSE(f.Read(kRtp));
    // All queued datagrams share one scheduled task, however many there are.
    EXPECT_EQ(f.dispatcher->Queued(), 1u);
    f.dispatcher->RunAll();
    EXPECT_EQ(f.rtp->packets.size(), MediaDatagramHop::kCapacity);
    // Draining frees the space again, so the refusal was not permanent.
    EXPECT_TRUE(f.Read(kRtp));
}

// A dispatcher that refuses the hop once does not leave the queue waiting for ever.
TEST(WebrtcUdpSocketMessageHandlerTest, RefusedHopIsScheduledAgainWithTheNextDatagram) {
    HandlerFixture f;
    f.dispatcher->refusing = true;
    // The refused datagram also has to leave the queue; otherwise the next successful hop would
    // deliver something already reported as dropped.
    EXPECT_FALSE(f.Read(kRtp));
    f.dispatcher->refusing = false;
    EXPECT_TRUE(f.Read(kRtcp));
    EXPECT_EQ(f.dispatcher->RunAll(), 1u);
    EXPECT_TRUE(f.rtp->packets.empty()) << "reported dropped, and dropped";
    EXPECT_EQ(f.rtcp->packets, std::vector<Bytes>{kRtcp});
}

// Reads on one thread, the dispatcher on another: every datagram arrives once, in order.
TEST(WebrtcUdpSocketMessageHandlerTest, ConcurrentReadsAndDrainsKeepOrder) {
    HandlerFixture f;
    constexpr int kCount = 2000;
    std::atomic<bool> done{false};
    // Empties the queue while the main thread fills it. The run after the loop collects datagrams
    // queued between the last drain and the moment the flag was seen.
    std::thread drainer([&] {
        while (!done) {
            f.dispatcher->RunAll();
        }
        f.dispatcher->RunAll();
    });
    for (int i = 0; i < kCount; ++i) {
        Bytes bytes = kRtp;
        // Writes the index into the two sequence number bytes, high byte first: 300 becomes 0x01
        // and 0x2C, and the check below restores 1 * 256 + 44 = 300.
        bytes[2] = static_cast<uint8_t>(i >> 8);
        bytes[3] = static_cast<uint8_t>(i);
        // A full queue answers false without keeping the datagram, so repeating the read loses
        // nothing and creates no duplicate.
        while (!f.Read(bytes)) {
            std::this_thread::yield();
        }
    }
    done = true;
    // The recorded packets are written on the drainer thread, so they may be read only after this
    // join.
    drainer.join();
    ASSERT_EQ(f.rtp->packets.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ((f.rtp->packets[i][2] << 8) | f.rtp->packets[i][3], i);
    }
}

TEST(WebrtcUdpSocketMessageHandlerTest, DestructionClosesTheDtlsResponseMonitors) {
    HandlerFixture f;
    // The fixture holds the only lasting reference, so this reset runs the destructor at once.
    f.handler.reset();
    EXPECT_EQ(f.dtls->closes, 1);
}

TEST(WebrtcTurnSocketMessageHandlerTest, EverythingGoesToStunUnfilteredWithItsAnswer) {
    const auto stun = std::make_shared<RecordingStunHandler>();
    // With a null TURN message handler there is nobody to take data in place, so every datagram
    // goes to STUN.
    WebrtcTurnSocketMessageHandler handler(stun, nullptr, std::make_shared<environment::TimeProvider>(),
                                           std::make_shared<logging::Logger>("HandlerTest", boost::none, false));
    const auto socket = std::make_shared<FakeSocket>();
    EXPECT_TRUE(handler.TryHandleRead(socket, MakeBuffer(kRtp), Pair(6000)));
    EXPECT_TRUE(handler.TryHandleRead(socket, MakeBuffer(kUnknown), Pair(6000)));
    stun->answer = false;
    EXPECT_FALSE(handler.TryHandleRead(socket, MakeBuffer(kStun), Pair(6000)));
    stun->throwing = true;
    EXPECT_FALSE(handler.TryHandleRead(socket, MakeBuffer(kStun), Pair(6000)));
    // Four reads leave three packets because the double throws without recording the last one. The
    // log still counts four, since it counts what was read and not what was handled.
    EXPECT_EQ(stun->packets, (std::vector<Bytes>{kRtp, kUnknown, kStun}));
    EXPECT_EQ(handler.GetStunLog().GetPacketCounter(), 4u);
}

// Takes the datagrams it calls data indications, as the TURN message handler does for known permissions.
class InPlaceTurnHandler : public protocol::stun::ITurnMessageHandler {
public:
    // Declines every parsed message, so in-place handling through TryHandleDataIndication is the
    // only way this double takes anything.
    bool TryHandleMessage(const std::shared_ptr<protocol::stun::parsing::StunMessage>&,
                          const std::shared_ptr<network::ISocketReaderWriter>&,
                          const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        return false;
    }
    bool TryHandleDataIndication(const memory::Buffer2& datagram, const std::shared_ptr<network::ISocketReaderWriter>&,
                                 const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {
        const Bytes bytes = BytesOf(datagram);
        // Compares the whole datagram. While taken is left empty, just an empty datagram would
        // match.
        if (bytes == taken) {
            ++inPlace;
            return true;
        }
        return false;
    }
    Bytes taken;
    int inPlace = 0;
};

TEST(WebrtcTurnSocketMessageHandlerTest, DataIndicationsAreTakenInPlaceBeforeTheStunManager) {
    const auto stun = std::make_shared<RecordingStunHandler>();
    const auto turn = std::make_shared<InPlaceTurnHandler>();
    turn->taken = kRtp;
    WebrtcTurnSocketMessageHandler handler(stun, turn, std::make_shared<environment::TimeProvider>(),
                                           std::make_shared<logging::Logger>("HandlerTest", boost::none, false));
    const auto socket = std::make_shared<FakeSocket>();
    EXPECT_TRUE(handler.TryHandleRead(socket, MakeBuffer(kRtp), Pair(6000)));
    EXPECT_TRUE(handler.TryHandleRead(socket, MakeBuffer(kStun), Pair(6000)));
    // The RTP sample was taken in place and must not show up at the STUN manager as well; the STUN
    // sample was declined and has to reach it.
    EXPECT_EQ(turn->inPlace, 1);
    EXPECT_EQ(stun->packets, (std::vector<Bytes>{kStun}));
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
