// A live connection under a flood of hostile datagrams from a sender it never validated: truncated
// STUN, RTP shorter than its CSRC list, two-byte datagrams taken for RTP, DTLS records announcing
// huge lengths, and random bytes. The connection keeps serving: genuine media sent before and after
// arrives in order, nothing of the flood reaches the stream, and the drop counters account for every
// hostile datagram, each under its reason.
#include "LoopbackConnectionFixture.h"
#include "PlainUdpSocket.h"
#include "ReceivedRtp.h"

#include "Common/System/InputDropCounter.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"
#include "ProtocolTest/DtlsTestIdentities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <iostream>
#include <map>
#include <random>
#include <string>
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

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
