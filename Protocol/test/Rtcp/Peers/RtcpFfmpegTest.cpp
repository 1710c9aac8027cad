// ffmpeg's RTP muxer as a peer on loopback: its first sender report and the one it sends with its
// goodbye, each with the CNAME we gave it, read to what its RTP stream shows (SSRC, packet and payload
// octet counts, the first packet's RTP timestamp, NTP and RTP time advancing together).
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/HostCapability.h"
#include "LoopbackDatagramSocket.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "RtcpPacketDescription.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace test {
namespace {

using namespace parsing;
using namespace std::chrono_literals;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::ToHex;

constexpr uint32_t kSsrc = 0x11223344;
constexpr uint64_t kNtpToUnixSeconds = 2208988800u;

TEST(RtcpFfmpegTest, ReadsSenderReportsSourceDescriptionsAndTheGoodbyeOfItsStream) {
    if (tavrin::test::ExternalProcess::Run({"ffmpeg", "-version"}).exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("ffmpeg is not installed");
    }
    const LoopbackDatagramSocket rtp;
    const LoopbackDatagramSocket rtcp;
    const auto started = std::chrono::system_clock::now();
    const auto result = tavrin::test::ExternalProcess::Run(
        {"ffmpeg",
         "-hide_banner",
         "-loglevel",
         "error",
         "-f",
         "lavfi",
         "-i",
         "sine=frequency=440:duration=0.5",
         "-ar",
         "8000",
         "-ac",
         "1",
         "-c:a",
         "pcm_mulaw",
         "-f",
         "rtp",
         "-ssrc",
         std::to_string(kSsrc),
         "-cname",
         "tavrin@ffmpeg",
         "-rtpflags",
         "send_bye",
         "rtp://127.0.0.1:" + std::to_string(rtp.GetPort()) + "?rtcpport=" + std::to_string(rtcp.GetPort())});
    ASSERT_EQ(result.exitCode, 0) << result.errors;

    std::vector<std::vector<uint8_t>> rtpPackets;
    for (auto packet = rtp.Receive(0ms); !packet.empty(); packet = rtp.Receive(0ms)) {
        rtpPackets.push_back(std::move(packet));
    }
    ASSERT_GE(rtpPackets.size(), 10u);
    uint32_t payloadOctets = 0;
    for (const auto& packet : rtpPackets) {
        ASSERT_GT(packet.size(), 12u);
        payloadOctets += static_cast<uint32_t>(packet.size() - 12);
    }
    const uint32_t firstTimestamp = static_cast<uint32_t>(rtpPackets[0][4]) << 24 |
                                    static_cast<uint32_t>(rtpPackets[0][5]) << 16 |
                                    static_cast<uint32_t>(rtpPackets[0][6]) << 8 | rtpPackets[0][7];

    const RtcpMessageReaderFactory factory(std::make_shared<memory::BufferFactory>());
    std::vector<std::shared_ptr<RtcpDecryptedCompoundMessage>> messages;
    for (auto datagram = rtcp.Receive(0ms); !datagram.empty(); datagram = rtcp.Receive(0ms)) {
        SCOPED_TRACE(ToHex(datagram));
        const memory::Buffer2 buffer = MakeFragmented({datagram});
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(
            memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
        memory::Buffer2 written;
        ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written));
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(datagram));
        messages.push_back(message);
    }
    // One report as the stream starts, one with the goodbye as it ends (the stream is shorter than the
    // muxer's five seconds between reports).
    ASSERT_EQ(messages.size(), 2u);
    const auto first = Describe(*messages[0]);
    const auto last = Describe(*messages[1]);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(last.size(), 3u);
    EXPECT_EQ(first[1], "SDES 11223344 1=tavrin@ffmpeg");
    EXPECT_EQ(last[1], "SDES 11223344 1=tavrin@ffmpeg");
    EXPECT_EQ(last[2], "BYE 11223344");
    const auto* opening = dynamic_cast<const RtcpSenderReportPacket*>(messages[0]->GetPackets()[0].get());
    const auto* closing = dynamic_cast<const RtcpSenderReportPacket*>(messages[1]->GetPackets()[0].get());
    ASSERT_NE(opening, nullptr) << first[0];
    ASSERT_NE(closing, nullptr) << last[0];
    EXPECT_EQ(opening->GetSenderSsrc().ssrcIdentifier, kSsrc);
    EXPECT_EQ(closing->GetSenderSsrc().ssrcIdentifier, kSsrc);
    EXPECT_TRUE(opening->GetReportBlocks().empty());
    EXPECT_TRUE(closing->GetReportBlocks().empty());
    const auto& start = opening->GetSenderInfo();
    const auto& end = closing->GetSenderInfo();
    // Sent before the first packet; the last one counts them all.
    EXPECT_EQ(start.sendersPacketCount, 0u);
    EXPECT_EQ(start.sendersOctetCount, 0u);
    // ffmpeg stamps a report with the wall clock at the moment it sends it: on a loaded machine that
    // can be a few milliseconds after the first packet's time.
    EXPECT_LE(static_cast<uint32_t>(start.rtpTimestamp - firstTimestamp), 800u)
        << start.rtpTimestamp << " against the first packet's " << firstTimestamp;
    EXPECT_EQ(end.sendersPacketCount, rtpPackets.size());
    EXPECT_EQ(end.sendersOctetCount, payloadOctets);
    const double startSeconds = std::chrono::duration<double>(started.time_since_epoch()).count() + kNtpToUnixSeconds;
    EXPECT_NEAR(static_cast<double>(start.ntpTimestamp) / 4294967296.0, startSeconds, 5.0);
    ASSERT_GE(end.ntpTimestamp, start.ntpTimestamp);
    // RTP time follows the wall clock at 8000 Hz, to within what scheduling delays add (10 ms).
    const double elapsed = static_cast<double>(end.ntpTimestamp - start.ntpTimestamp) / 4294967296.0;
    EXPECT_NEAR(static_cast<double>(static_cast<uint32_t>(end.rtpTimestamp - start.rtpTimestamp)), elapsed * 8000,
                80.0);
}

}  // namespace
}  // namespace test
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
