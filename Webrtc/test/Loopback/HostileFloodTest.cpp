// A live connection under a flood of hostile datagrams, first from a sender it never validated, then
// from the address its ICE checks validated, keyed with the peer's SRTCP key: truncated STUN, RTP
// shorter than its CSRC list, two-byte datagrams taken for RTP, RTCP announcing 65535 words,
// authentic SRTCP with malformed bodies, DTLS records announcing huge lengths, and random bytes. The
// connection keeps serving: genuine media sent before and after arrives in order, nothing of the flood
// reaches the stream, and the drop counters account for every hostile datagram, each under its reason.
#include "LoopbackConnectionFixture.h"
#include "PlainUdpSocket.h"
#include "ReceivedRtp.h"
#include "SdesConnectionPair.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/System/InputDropCounter.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "ProtocolTest/LibsrtpSession.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::dtls::test::DtlsTestIdentities;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kOffererAudio = 1111;
constexpr uint32_t kOffererVideo = 2222;
constexpr uint32_t kAnswererAudio = 3333;
constexpr uint32_t kAnswererVideo = 4444;
// Datagrams of the flood, sent in bursts that the socket's receive buffer holds.
constexpr size_t kFloodDatagrams = 20000;
constexpr size_t kBurst = 250;

// The reasons a sender that no connection knows is refused under.
const std::vector<std::string> kReasons = {
    "stun-truncated",         "stun-trailing-bytes",      "stun-unknown-method",
    "stun-unreadable-header", "stun-malformed-attribute", "stun-error-without-code",
    "stun-unbound",           "unbound-source",           "unrecognized-packet"};

uint64_t CountAllReasons() {
    uint64_t sum = 0;
    for (const auto& reason : kReasons) {
        sum += system::InputDropCounter::CountOf(reason);
    }
    return sum;
}

// What every drop counter has counted so far, by reason.
std::map<std::string, uint64_t> DropCounts() {
    std::map<std::string, uint64_t> counts;
    for (const auto& [reason, count] : system::InputDropCounter::Snapshot()) {
        counts[reason] = count;
    }
    return counts;
}

// The counts added since `start`, by reason, leaving out those that did not move.
std::map<std::string, uint64_t> DropsSince(const std::map<std::string, uint64_t>& start) {
    std::map<std::string, uint64_t> added;
    for (const auto& [reason, count] : DropCounts()) {
        const auto before = start.find(reason);
        const uint64_t since = count - (before == start.end() ? 0 : before->second);
        if (since != 0) {
            added[reason] = since;
        }
    }
    return added;
}

uint64_t Sum(const std::map<std::string, uint64_t>& counts) {
    uint64_t sum = 0;
    for (const auto& entry : counts) {
        sum += entry.second;
    }
    return sum;
}

void PutWord(Bytes* bytes, size_t at, uint32_t value) {
    for (size_t index = 0; index < 4; ++index) {
        (*bytes)[at + index] = static_cast<uint8_t>(value >> (24 - 8 * index));
    }
}

// One hostile datagram of each kind in turn.
class Flood {
public:
    static constexpr size_t kKinds = 7;

    Bytes Next(size_t index) {
        switch (index % kKinds) {
            case 0:  // a STUN header announcing 8 bytes it does not carry
                return Bytes{0x00, 0x01, 0x00, 0x08, 0x21, 0x12, 0xa4, 0x42, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
            case 1:  // RTP with 15 CSRCs and none of them
                return Bytes{0x8f, 0x6f, 0x00, 0x01, 0, 0, 0, 1, 0x00, 0x00, 0x0d, 0x05};
            case 2:  // two bytes taken for RTP
                return Bytes{0x80, 0x00};
            case 3: {  // a DTLS handshake record announcing 65535 bytes
                Bytes record{0x16, 0xfe, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
                record.resize(40, 0xab);
                return record;
            }
            case 4:  // a STUN header of a method no one knows
                return Bytes{0x00, 0x0f, 0x00, 0x00, 0x21, 0x12, 0xa4, 0x42, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
            case 5: {  // an RTCP sender report announcing 65535 words
                Bytes report{0x80, 0xc8, 0xff, 0xff, 0, 0, 0x0d, 0x05};
                report.resize(28, 0);
                return report;
            }
            default: {
                Bytes bytes(1 + random_() % 200);
                for (auto& byte : bytes) {
                    byte = static_cast<uint8_t>(random_());
                }
                return bytes;
            }
        }
    }

private:
    std::mt19937 random_{20240506};
};

class HostileFloodTest : public ::testing::Test {
protected:
    void Negotiate() {
        std::string error;
        const auto offer = offerer->CreateOffer(&error);
        ASSERT_NE(offer, nullptr) << error;
        ASSERT_TRUE(offerer->SetLocalDescription(offer, &error)) << error;
        ASSERT_TRUE(answerer->SetRemoteDescription(offer, &error)) << error;
        const auto answer = answerer->CreateAnswer(&error);
        ASSERT_NE(answer, nullptr) << error;
        ASSERT_TRUE(answerer->SetLocalDescription(answer, &error)) << error;
        ASSERT_TRUE(offerer->SetRemoteDescription(answer, &error)) << error;
    }

    // Publishes audio packets from first on and waits until the receiver has `expected` in all.
    void SendGenuine(ReceivedRtp& received, uint16_t first, uint16_t count, size_t expected) {
        const auto& origin = offererMedia.origins.front();
        for (uint16_t index = 0; index < count; ++index) {
            const auto sequenceNumber = static_cast<uint16_t>(first + index);
            origin->PublishRtpMessage(
                LoopbackConnectionFixture::RtpPayload(kOffererAudio, 111, sequenceNumber, 960u * sequenceNumber,
                                                      std::vector<uint8_t>(40, static_cast<uint8_t>(index))));
        }
        ASSERT_TRUE(received.WaitForCount(expected)) << received.RtpSequenceNumbers().size() << " received";
    }

    LoopbackConnectionFixture f;
    std::unique_ptr<LoopbackPeer> offerer = f.CreatePeer("offerer", DtlsTestIdentities::First());
    std::unique_ptr<LoopbackPeer> answerer = f.CreatePeer("answerer", DtlsTestIdentities::Second());
    LoopbackConnectionFixture::LocalMedia offererMedia = f.LocalStream(kOffererAudio, kOffererVideo);
    LoopbackConnectionFixture::LocalMedia answererMedia = f.LocalStream(kAnswererAudio, kAnswererVideo);
};

TEST_F(HostileFloodTest, TheConnectionServesThroughAFloodAndCountsEveryHostileDatagram) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    offerer->connection->AddStream(offererMedia.stream);
    answerer->connection->AddStream(answererMedia.stream);
    ASSERT_NO_FATAL_FAILURE(Negotiate());
    ASSERT_TRUE(offerer->WaitForReadyToReceiveRtp() && answerer->WaitForReadyToReceiveRtp());
    ASSERT_TRUE(offerer->WaitForReadyToSendRtp() && answerer->WaitForReadyToSendRtp());
    const auto streams = answerer->AddedStreams();
    ASSERT_EQ(streams.size(), 1u);
    const auto tracks = streams.front()->GetAudioTracks();
    ASSERT_EQ(tracks.size(), 1u);
    ReceivedRtp received(tracks.front()->GetIStream());

    // Our SRTP stage refuses, with a debug assertion, what reaches it before its keys.
    const tavrin::test::ExpectedDebugAssertions unkeyed;
    ASSERT_NO_FATAL_FAILURE(SendGenuine(received, 100, 10, 10 - unkeyed.Count()));
    const size_t before = received.SequenceNumbers().size();

    std::map<std::string, uint64_t> startCounts;
    for (const auto& reason : kReasons) {
        startCounts[reason] = system::InputDropCounter::CountOf(reason);
    }
    const uint64_t start = CountAllReasons();
    PlainUdpSocket intruder;
    ASSERT_NE(intruder.Port(), 0);
    const uint16_t target = answerer->connection->GetSocketId().GetPort().GetValue();
    Flood flood;
    const auto began = std::chrono::steady_clock::now();
    for (size_t sent = 0; sent < kFloodDatagrams;) {
        for (size_t index = 0; index < kBurst; ++index, ++sent) {
            ASSERT_TRUE(intruder.SendTo(target, flood.Next(sent)));
        }
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return CountAllReasons() - start >= sent; }))
            << CountAllReasons() - start << " of " << sent << " counted";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::cout << "flood of " << kFloodDatagrams << " datagrams in " << seconds << " s ("
              << static_cast<uint64_t>(kFloodDatagrams / seconds) << " per second):";
    for (const auto& reason : kReasons) {
        std::cout << " " << reason << "=" << system::InputDropCounter::CountOf(reason) - startCounts[reason];
    }
    std::cout << std::endl;
    EXPECT_EQ(CountAllReasons() - start, kFloodDatagrams) << "each hostile datagram counted once";
    // The kinds that cannot be anything else.
    EXPECT_GE(system::InputDropCounter::CountOf("stun-truncated") - startCounts["stun-truncated"],
              kFloodDatagrams / Flood::kKinds);
    EXPECT_GE(system::InputDropCounter::CountOf("stun-unknown-method") - startCounts["stun-unknown-method"],
              kFloodDatagrams / Flood::kKinds);
    EXPECT_GE(system::InputDropCounter::CountOf("unbound-source") - startCounts["unbound-source"], kFloodDatagrams / 2);

    // Nothing of the flood reached the stream; genuine media still does, in order.
    EXPECT_EQ(received.SequenceNumbers().size(), before);
    ASSERT_NO_FATAL_FAILURE(SendGenuine(received, 200, 10, before + 10));
    const auto numbers = received.RtpSequenceNumbers();
    ASSERT_EQ(numbers.size(), before + 10);
    for (size_t index = 0; index < 10; ++index) {
        EXPECT_EQ(numbers[before + index], 200 + index);
    }
}

// The flood as the validated peer sends it: SRTCP that authenticates under the offer's key, sent by a
// sender of its own SSRC, whose compound does not read, between the kinds above sent unprotected.
class ValidatedPeerFlood {
public:
    static constexpr uint32_t kHostileSsrc = 0x5a5a0001;
    static constexpr size_t kKinds = 11;
    // Kinds 0 to 4 authenticate.
    static constexpr size_t kAuthenticKinds = 5;

    ValidatedPeerFlood(const std::vector<uint8_t>& offerKey, uint32_t reportedSsrc)
        : srtcp_(false, offerKey, protocol::test::LibsrtpSession::Direction::Outbound, kHostileSsrc),
          reportedSsrc_(reportedSsrc) {}

    Bytes Next(size_t index) {
        switch (index % kKinds) {
            case 0: {  // a receiver report announcing 65535 words
                Bytes report = ReceiverReport();
                report[2] = 0xff;
                report[3] = 0xff;
                return srtcp_.ProtectRtcp(report);
            }
            case 1: {  // a sound receiver report, then a packet running past the compound's end
                Bytes compound = ReceiverReport();
                const Bytes next{0x81, 0xca, 0x00, 0x10, 0x5a, 0x5a, 0x00, 0x01};
                compound.insert(compound.end(), next.begin(), next.end());
                return srtcp_.ProtectRtcp(compound);
            }
            case 2: {  // a packet of no words, so that the sender's SSRC is read as the next header
                Bytes compound = ReceiverReport();
                compound[2] = 0;
                compound[3] = 0;
                return srtcp_.ProtectRtcp(compound);
            }
            case 3: {  // a sender report that counts 31 report blocks and carries none
                Bytes report(28, 0);
                report[0] = 0x9f;
                report[1] = 200;
                report[3] = 6;
                PutWord(&report, 4, kHostileSsrc);
                return srtcp_.ProtectRtcp(report);
            }
            case 4: {  // two report blocks counted, one carried
                Bytes report = ReceiverReport();
                report[0] = 0x82;
                return srtcp_.ProtectRtcp(report);
            }
            case 5:  // RTP with 15 CSRCs and none of them
                return Bytes{0x8f, 0x6f, 0x00, 0x01, 0, 0, 0, 1, 0x00, 0x00, 0x04, 0x57};
            case 6: {  // a sender report announcing 65535 words, with no SRTCP trailer
                Bytes report{0x80, 0xc8, 0xff, 0xff, 0, 0, 0x04, 0x57};
                report.resize(28, 0);
                return report;
            }
            case 7:  // a STUN header announcing 8 bytes it does not carry
                return Bytes{0x00, 0x01, 0x00, 0x08, 0x21, 0x12, 0xa4, 0x42, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
            case 8: {  // a DTLS handshake record announcing 65535 bytes
                Bytes record{0x16, 0xfe, 0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
                record.resize(40, 0xab);
                return record;
            }
            case 9:  // two bytes taken for RTP
                return Bytes{0x80, 0x6f};
            default: {
                Bytes bytes(1 + random_() % 200);
                for (auto& byte : bytes) {
                    byte = static_cast<uint8_t>(random_());
                }
                return bytes;
            }
        }
    }

private:
    // A receiver report of the hostile sender with one block about the reported SSRC (32 bytes).
    Bytes ReceiverReport() const {
        Bytes report(32, 0);
        report[0] = 0x81;
        report[1] = 201;
        report[3] = 7;
        PutWord(&report, 4, kHostileSsrc);
        PutWord(&report, 8, reportedSsrc_);
        return report;
    }

    protocol::test::LibsrtpSession srtcp_;
    const uint32_t reportedSsrc_;
    std::mt19937 random_{20240507};
};

class ValidatedPeerFloodTest : public SdesConnectionPair {};

// The answerer reads the offerer through a relay of the test, which then floods it from the offerer's
// address, the one ICE validated. Every hostile datagram is counted once; none reaches the remote
// stream, and no report of the hostile sender reaches the answerer's sent stream; genuine media and
// reports of the offerer still arrive afterwards.
TEST_F(ValidatedPeerFloodTest, TheConnectionServesThroughAFloodFromItsValidatedPeer) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    offerer->connection->AddStream(offererMedia.stream);
    answerer->connection->AddStream(answererMedia.stream);
    const uint16_t offererPort = offerer->connection->GetSocketId().GetPort().GetValue();
    const uint16_t answererPort = answerer->connection->GetSocketId().GetPort().GetValue();
    RecordingUdpRelay relay(offererPort, answererPort);
    ASSERT_NO_FATAL_FAILURE(
        Negotiate(MovedTo(offererPort, relay.FacingSecond()), MovedTo(answererPort, relay.FacingFirst())));
    const auto offerKey = FirstSectionKey(offerText);
    ASSERT_EQ(offerKey.size(), 30u);
    const auto streams = answerer->AddedStreams();
    ASSERT_EQ(streams.size(), 1u);
    const auto tracks = streams.front()->GetAudioTracks();
    ASSERT_EQ(tracks.size(), 1u);
    ReceivedRtp received(tracks.front()->GetIStream());

    struct Reports {
        std::mutex mutex;
        std::set<uint32_t> senders;
    };
    const auto reports = std::make_shared<Reports>();
    const auto registration = answererMedia.origins.front()->RegisterReceiverReportHandler(
        [reports](const protocol::rtcp::ReceiverReport& report) {
            std::lock_guard<std::mutex> lock(reports->mutex);
            reports->senders.insert(report.senderSsrc);
            return true;
        });
    const auto anyReport = [&reports] {
        std::lock_guard<std::mutex> lock(reports->mutex);
        return !reports->senders.empty();
    };
    const auto reportedBy = [&reports](uint32_t ssrc) {
        std::lock_guard<std::mutex> lock(reports->mutex);
        return reports->senders.count(ssrc) != 0;
    };

    const auto& origin = offererMedia.origins.front();
    const auto send = [&origin](uint16_t first, uint16_t count) {
        for (uint16_t index = 0; index < count; ++index) {
            const auto sequenceNumber = static_cast<uint16_t>(first + index);
            origin->PublishRtpMessage(
                LoopbackConnectionFixture::RtpPayload(kOffererAudio, 111, sequenceNumber, 960u * sequenceNumber,
                                                      std::vector<uint8_t>(40, static_cast<uint8_t>(index))));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    // Our SRTP stage refuses, with a debug assertion, what reaches it before its keys.
    const tavrin::test::ExpectedDebugAssertions unkeyed;
    send(100, 10);
    ASSERT_TRUE(received.WaitForCount(10 - unkeyed.Count())) << received.SequenceNumbers().size() << " received";
    // The offerer's receiver reports about the answerer's audio, which are genuine, come through.
    const auto& answererOrigin = answererMedia.origins.front();
    for (uint16_t index = 0; index < 20 && !anyReport(); ++index) {
        answererOrigin->PublishRtpMessage(LoopbackConnectionFixture::RtpPayload(
            kAnswererAudio, 111, index, 960u * index, std::vector<uint8_t>(40, 1)));
        if (index % 5 == 4) {
            protocol::rtcp::parsing::RtcpSenderReportPacketContent report;
            report.senderSsrc.ssrcIdentifier = kAnswererAudio;
            report.senderInfo.ntpTimestamp = (uint64_t{3900000000u} + index) << 32;
            report.senderInfo.rtpTimestamp = 960u * index;
            answererOrigin->PublishSenderReport(
                std::make_shared<protocol::rtcp::parsing::RtcpSenderReportPacket>(std::move(report)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return anyReport(); }, std::chrono::seconds(5)));
    const size_t before = received.SequenceNumbers().size();

    const auto start = DropCounts();
    ValidatedPeerFlood flood(offerKey, kAnswererAudio);
    const auto began = std::chrono::steady_clock::now();
    uint64_t authenticCompounds = 0;
    for (size_t sent = 0; sent < kFloodDatagrams;) {
        for (size_t index = 0; index < kBurst; ++index, ++sent) {
            ASSERT_TRUE(relay.SendToSecond(flood.Next(sent)));
            authenticCompounds += sent % ValidatedPeerFlood::kKinds < ValidatedPeerFlood::kAuthenticKinds ? 1 : 0;
        }
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Sum(DropsSince(start)) >= sent; }))
            << Sum(DropsSince(start)) << " of " << sent << " counted";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Anything counted twice would show once the last of it is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto drops = DropsSince(start);
    std::cout << "flood of " << kFloodDatagrams << " datagrams from the validated peer in " << seconds << " s ("
              << static_cast<uint64_t>(kFloodDatagrams / seconds) << " per second):";
    for (const auto& [reason, count] : drops) {
        std::cout << " " << reason << "=" << count;
    }
    std::cout << std::endl;
    EXPECT_EQ(Sum(drops), kFloodDatagrams) << "each hostile datagram counted once";
    const auto count = [&drops](const std::string& reason) -> uint64_t {
        const auto found = drops.find(reason);
        return found == drops.end() ? 0 : found->second;
    };
    // Each authentic compound that does not read, and nothing else, is a malformed compound.
    const uint64_t perKind = kFloodDatagrams / ValidatedPeerFlood::kKinds;
    EXPECT_EQ(count("rtcp-malformed-compound"), authenticCompounds);
    EXPECT_GE(count("srtcp-auth-failed"), perKind);
    EXPECT_GE(count("dtls-malformed-record"), perKind);
    EXPECT_GE(count("stun-truncated"), perKind);
    EXPECT_GE(count("rtp-csrc-beyond-length"), perKind);

    // Nothing of the flood reached a stream; genuine media still does, in order.
    EXPECT_EQ(received.SequenceNumbers().size(), before);
    EXPECT_FALSE(reportedBy(ValidatedPeerFlood::kHostileSsrc));
    send(200, 10);
    ASSERT_TRUE(received.WaitForCount(before + 10)) << received.SequenceNumbers().size() << " received";
    const auto numbers = received.RtpSequenceNumbers();
    ASSERT_EQ(numbers.size(), before + 10);
    for (size_t index = 0; index < 10; ++index) {
        EXPECT_EQ(numbers[before + index], 200 + index);
    }
    EXPECT_FALSE(reportedBy(ValidatedPeerFlood::kHostileSsrc));
}

// Plain RTP and RTCP from the validated peer's address, as something on the peer's path may send it:
// packets of the peer's own streams whose SRTP or SRTCP trailer does not verify, or that carry none.
class PlainPacketFlood {
public:
    static constexpr size_t kKinds = 6;

    explicit PlainPacketFlood(uint8_t videoPayloadType) : videoPayloadType_(videoPayloadType) {}

    Bytes Next(size_t index) {
        const auto sequenceNumber = static_cast<uint16_t>(index);
        switch (index % kKinds) {
            case 0:  // a picture-loss request about the answerer's video
                return WithTrailer(Bytes{0x81, 206, 0x00, 0x02, 0, 0, 0x08, 0xae, 0, 0, 0x11, 0x5c}, index);
            case 1: {  // a sender report of the offerer's audio
                Bytes report(28, 0);
                report[0] = 0x80;
                report[1] = 200;
                report[3] = 6;
                PutWord(&report, 4, kOffererAudio);
                PutWord(&report, 8, 0xe6000000u + static_cast<uint32_t>(index));
                return WithTrailer(report, index);
            }
            case 2: {  // a receiver report about the answerer's audio
                Bytes report(32, 0);
                report[0] = 0x81;
                report[1] = 201;
                report[3] = 7;
                PutWord(&report, 4, kOffererAudio);
                PutWord(&report, 8, kAnswererAudio);
                return WithTrailer(report, index);
            }
            case 3:  // a picture-loss request with no trailer at all
                return Bytes{0x81, 206, 0x00, 0x02, 0, 0, 0x08, 0xae, 0, 0, 0x11, 0x5c};
            default: {  // RTP of the offerer's audio (keyed) or video (never sent, so not keyed), its tag forged
                Bytes rtp(12 + 40 + 10, static_cast<uint8_t>(index));
                rtp[0] = 0x80;
                rtp[1] = index % kKinds == 4 ? 111 : videoPayloadType_;
                rtp[2] = static_cast<uint8_t>(sequenceNumber >> 8);
                rtp[3] = static_cast<uint8_t>(sequenceNumber);
                PutWord(&rtp, 4, 960u * sequenceNumber);
                PutWord(&rtp, 8, index % kKinds == 4 ? kOffererAudio : kOffererVideo);
                return rtp;
            }
        }
    }

private:
    // The SRTCP trailer (RFC 3711 section 3.4): E and the index, then a tag of no key.
    static Bytes WithTrailer(Bytes rtcp, size_t index) {
        const size_t at = rtcp.size();
        rtcp.resize(at + 4 + 10, 0x5a);
        PutWord(&rtcp, at, 0x80000000u | static_cast<uint32_t>(index));
        return rtcp;
    }

    const uint8_t videoPayloadType_;
};

// The bytes the process holds on its heap, as the sanitizer's allocator counts them where it
// replaces malloc.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

size_t PlainPacketFloodHeapBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class PlainPacketFloodTest : public SdesConnectionPair {};

// An established connection flooded with plain RTP and RTCP from its validated peer's address: each
// datagram is refused and counted, nothing of it reaches a stream, no debug assertion fires, and
// nothing is kept for it, so the heap stays flat. The peer's next authentic picture-loss request
// (made by libsrtp) reaches the answerer's video origin, and its media still arrives in order.
TEST_F(PlainPacketFloodTest, PlainPacketsLeaveNothingAndTheNextAuthenticOnesGetThrough) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    offerer->connection->AddStream(offererMedia.stream);
    answerer->connection->AddStream(answererMedia.stream);
    const uint16_t offererPort = offerer->connection->GetSocketId().GetPort().GetValue();
    const uint16_t answererPort = answerer->connection->GetSocketId().GetPort().GetValue();
    RecordingUdpRelay relay(offererPort, answererPort);
    ASSERT_NO_FATAL_FAILURE(
        Negotiate(MovedTo(offererPort, relay.FacingSecond()), MovedTo(answererPort, relay.FacingFirst())));
    const auto offerKey = FirstSectionKey(offerText);
    ASSERT_EQ(offerKey.size(), 30u);
    const auto streams = answerer->AddedStreams();
    ASSERT_EQ(streams.size(), 1u);
    const auto tracks = streams.front()->GetAudioTracks();
    ASSERT_EQ(tracks.size(), 1u);
    ReceivedRtp received(tracks.front()->GetIStream());
    ASSERT_EQ(answererMedia.origins.size(), 2u);

    struct KeyFrames {
        std::mutex mutex;
        std::vector<protocol::rtcp::KeyFrameRequest> requests;
    };
    const auto keyFrames = std::make_shared<KeyFrames>();
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    for (const auto& origin : answererMedia.origins) {
        registrations.push_back(
            origin->RegisterKeyFrameRequestObserver([keyFrames](const protocol::rtcp::KeyFrameRequest& request) {
                std::lock_guard<std::mutex> lock(keyFrames->mutex);
                keyFrames->requests.push_back(request);
                return true;
            }));
    }
    const auto requestsFrom = [&keyFrames](uint32_t ssrc) {
        std::lock_guard<std::mutex> lock(keyFrames->mutex);
        size_t count = 0;
        for (const auto& request : keyFrames->requests) {
            count += request.SenderSsrc == ssrc && request.MediaSsrc == kAnswererVideo ? 1 : 0;
        }
        return count;
    };

    const auto& origin = offererMedia.origins.front();
    const auto send = [&origin](uint16_t first, uint16_t count) {
        for (uint16_t index = 0; index < count; ++index) {
            const auto sequenceNumber = static_cast<uint16_t>(first + index);
            origin->PublishRtpMessage(
                LoopbackConnectionFixture::RtpPayload(kOffererAudio, 111, sequenceNumber, 960u * sequenceNumber,
                                                      std::vector<uint8_t>(40, static_cast<uint8_t>(index))));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    };
    {
        // Our SRTP stage refuses, with a debug assertion, what reaches it before its keys.
        const tavrin::test::ExpectedDebugAssertions unkeyed;
        send(100, 10);
        ASSERT_TRUE(received.WaitForCount(10 - unkeyed.Count())) << received.SequenceNumbers().size() << " received";
    }
    const size_t before = received.SequenceNumbers().size();

    // A first round makes whatever the refusals make once (counters' lines, throttles); the second is
    // measured.
    std::smatch vp8;
    ASSERT_TRUE(std::regex_search(offerText, vp8, std::regex("a=rtpmap:([0-9]+) VP8/90000"))) << offerText;
    PlainPacketFlood flood(static_cast<uint8_t>(std::stoi(vp8[1].str())));
    const auto start = DropCounts();
    size_t sent = 0;
    const auto floodOf = [&](size_t datagrams) {
        for (const size_t end = sent + datagrams; sent < end;) {
            for (size_t index = 0; index < kBurst; ++index, ++sent) {
                ASSERT_TRUE(relay.SendToSecond(flood.Next(sent)));
            }
            ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Sum(DropsSince(start)) >= sent; }))
                << Sum(DropsSince(start)) << " of " << sent << " counted";
        }
    };
    constexpr size_t kWarmUp = 2000;
    constexpr size_t kMeasured = 10000;
    ASSERT_NO_FATAL_FAILURE(floodOf(kWarmUp));
    const size_t heapBefore = PlainPacketFloodHeapBytes();
    ASSERT_NO_FATAL_FAILURE(floodOf(kMeasured));
    const size_t heapAfter = PlainPacketFloodHeapBytes();
    // Anything counted twice would show once the last of it is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto drops = DropsSince(start);
    std::cout << "plain flood of " << sent << " datagrams from the validated peer, heap " << heapBefore << " -> "
              << heapAfter << " bytes over the last " << kMeasured << ":";
    for (const auto& [reason, count] : drops) {
        std::cout << " " << reason << "=" << count;
    }
    std::cout << std::endl;
    EXPECT_EQ(Sum(drops), sent) << "each plain datagram counted once";
    const auto count = [&drops](const std::string& reason) -> uint64_t {
        const auto found = drops.find(reason);
        return found == drops.end() ? 0 : found->second;
    };
    const uint64_t perKind = sent / PlainPacketFlood::kKinds;
    EXPECT_GE(count("srtcp-auth-failed"), 3 * perKind);
    EXPECT_GE(count("srtp-auth-failed-or-replayed"), perKind) << "the offerer's audio, keyed";
    EXPECT_GE(count("srtp-first-packet-unverified"), perKind) << "the offerer's video, not keyed yet";
    // A kilobyte kept per datagram would be ten megabytes here.
    EXPECT_LT(heapAfter, heapBefore + 1024 * 1024)
        << "the heap grew by " << (heapAfter - heapBefore) << " bytes over " << kMeasured << " plain datagrams";
    EXPECT_EQ(received.SequenceNumbers().size(), before) << "nothing of the flood reached the stream";
    EXPECT_EQ(requestsFrom(kOffererVideo), 0u) << "no plain picture-loss request reached the origin";

    // The peer's next authentic packets: a picture-loss request that libsrtp protects under the
    // offer's key, from an SSRC of its own, and media.
    constexpr uint32_t kRequester = 0x5a5a0002;
    protocol::test::LibsrtpSession srtcp(false, offerKey, protocol::test::LibsrtpSession::Direction::Outbound,
                                         kRequester);
    Bytes pli{0x81, 206, 0x00, 0x02, 0, 0, 0, 0, 0, 0, 0, 0};
    PutWord(&pli, 4, kRequester);
    PutWord(&pli, 8, kAnswererVideo);
    ASSERT_TRUE(relay.SendToSecond(srtcp.ProtectRtcp(pli)));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return requestsFrom(kRequester) == 1; }, std::chrono::seconds(5)));
    send(200, 10);
    ASSERT_TRUE(received.WaitForCount(before + 10)) << received.SequenceNumbers().size() << " received";
    const auto numbers = received.RtpSequenceNumbers();
    ASSERT_EQ(numbers.size(), before + 10);
    for (size_t index = 0; index < 10; ++index) {
        EXPECT_EQ(numbers[before + index], 200 + index);
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
