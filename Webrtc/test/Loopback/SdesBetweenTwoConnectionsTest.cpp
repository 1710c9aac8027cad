// SRTP and SRTCP between two whole connections of ours over SDES keys: what one side sends is read by
// libsrtp2 and tshark, each side's reports reach the other's streams, and forged or replayed packets
// reach no stream.
#include "PlainUdpSocket.h"
#include "ReceivedRtp.h"
#include "SdesConnectionPair.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "ProtocolTest/LibsrtpSession.h"
#include "ProtocolTest/TsharkFields.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

std::string Hex(uint32_t value) {
    char text[11];
    std::snprintf(text, sizeof(text), "0x%08x", value);
    return text;
}

class SdesBetweenTwoConnectionsTest : public SdesConnectionPair {
protected:
    // Both added streams, then the descriptions negotiated through a relay of the test: the offerer
    // first, the answerer second.
    std::unique_ptr<RecordingUdpRelay> NegotiateThroughRelay() {
        offerer->connection->AddStream(offererMedia.stream);
        answerer->connection->AddStream(answererMedia.stream);
        const uint16_t offererPort = offerer->connection->GetSocketId().GetPort().GetValue();
        const uint16_t answererPort = answerer->connection->GetSocketId().GetPort().GetValue();
        auto relay = std::make_unique<RecordingUdpRelay>(offererPort, answererPort);
        Negotiate(MovedTo(offererPort, relay->FacingSecond()), MovedTo(answererPort, relay->FacingFirst()));
        return relay;
    }

    // Audio RTP on the origin, 20 ms apart, with a sender report after every tenth packet.
    static void Publish(const std::shared_ptr<IStreamOrigin>& origin, uint32_t ssrc, uint16_t packets) {
        // Our SRTP stage refuses, with a debug assertion, what reaches it before its keys.
        const tavrin::test::ExpectedDebugAssertions unkeyed;
        for (uint16_t index = 0; index < packets; ++index) {
            origin->PublishRtpMessage(
                LoopbackConnectionFixture::RtpPayload(ssrc, 111, index, 960u * index, std::vector<uint8_t>(40, 0x5a)));
            if (index % 10 == 9) {
                protocol::rtcp::parsing::RtcpSenderReportPacketContent report;
                report.senderSsrc.ssrcIdentifier = ssrc;
                report.senderInfo.ntpTimestamp = (uint64_t{3900000000u} + index) << 32;
                report.senderInfo.rtpTimestamp = 960u * index;
                origin->PublishSenderReport(
                    std::make_shared<protocol::rtcp::parsing::RtcpSenderReportPacket>(std::move(report)));
            }
            std::this_thread::sleep_for(20ms);
        }
    }
};

// What the offerer sends passes a relay of the test: its SRTCP opens with the key of its offer's audio
// section under the SSRC of its audio RTP, and tshark reads a sound sender report of that SSRC.
TEST_F(SdesBetweenTwoConnectionsTest, TheSenderReportOfASentStreamNamesItsRtpSsrc) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    std::unique_ptr<RecordingUdpRelay> through;
    ASSERT_NO_FATAL_FAILURE(through = NegotiateThroughRelay());
    const auto& relay = *through;
    const auto key = FirstSectionKey(offerText);
    ASSERT_EQ(key.size(), 30u);

    Publish(offererMedia.origins.front(), kOffererAudio, 40);
    const auto senderReports = [&relay] {
        std::vector<std::vector<uint8_t>> reports;
        for (const auto& datagram : relay.FromFirst()) {
            if (IsRtcp(datagram) && datagram[1] == 200) {
                reports.push_back(datagram);
            }
        }
        return reports;
    };
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return senderReports().size() >= 3; }, 5s))
        << senderReports().size() << " sender reports of " << relay.FromFirst().size() << " datagrams";

    // The audio RTP on the wire, read by libsrtp2 under the offer's audio key.
    std::set<uint32_t> rtpSsrcs;
    protocol::test::LibsrtpSession rtp(false, key, protocol::test::LibsrtpSession::Direction::Inbound, kOffererAudio);
    for (auto datagram : relay.FromFirst()) {
        if (IsRtpOrRtcp(datagram) && !IsRtcp(datagram) && (datagram[1] & 0x7f) == 111) {
            rtpSsrcs.insert(Word(datagram, 8));
            EXPECT_EQ(rtp.Unprotect(&datagram), srtp_err_status_ok);
        }
    }
    ASSERT_EQ(rtpSsrcs, std::set<uint32_t>{kOffererAudio});

    protocol::test::LibsrtpSession rtcp(false, key, protocol::test::LibsrtpSession::Direction::Inbound, kOffererAudio);
    std::vector<std::vector<uint8_t>> compounds;
    for (auto datagram : senderReports()) {
        ASSERT_EQ(rtcp.UnprotectRtcp(&datagram), srtp_err_status_ok) << "sender SSRC " << Word(datagram, 4);
        compounds.push_back(datagram);
    }
    const auto path = tavrin::test::ExternalProcess::Run({"tshark", "--version"});
    if (path.exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("tshark is not installed");
    }
    const auto dissected = protocol::test::DissectFields(
        compounds, 5005, {"udp.port==5005,rtcp"},
        {"rtcp.pt", "rtcp.senderssrc", "rtcp.sender.packetcount", "rtcp.sdes.text", "_ws.malformed"});
    ASSERT_EQ(dissected.exitCode, 0) << dissected.errors;
    ASSERT_EQ(dissected.lines.size(), compounds.size());
    for (const auto& line : dissected.lines) {
        SCOPED_TRACE(line);
        const auto fields = protocol::test::SplitFields(line);
        ASSERT_EQ(fields.size(), 5u);
        EXPECT_EQ(fields[0].rfind("200,202", 0), 0u) << "a sender report and its cname";
        EXPECT_EQ(fields[1], Hex(kOffererAudio));
        EXPECT_GT(std::stoul(fields[2]), 0u) << "packets counted";
        EXPECT_EQ(fields[3], "loopback");
        EXPECT_EQ(fields[4], "");
    }
}

// Each side sends audio RTP and sender reports: the other's receiver reports of that SSRC reach the
// sending origin, and the sender reports reach the other's remote stream.
TEST_F(SdesBetweenTwoConnectionsTest, ReportsOfEitherSideReachTheOthersStreams) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    offerer->connection->AddStream(offererMedia.stream);
    answerer->connection->AddStream(answererMedia.stream);
    ASSERT_NO_FATAL_FAILURE(Negotiate());

    struct Direction {
        const LoopbackConnectionFixture::LocalMedia* sender;
        LoopbackPeer* receiver;
        uint32_t ssrc;
    };
    for (const auto& d : {Direction{&offererMedia, answerer.get(), kOffererAudio},
                          Direction{&answererMedia, offerer.get(), kAnswererAudio}}) {
        SCOPED_TRACE(d.receiver->Name() + " receives");
        const auto streams = d.receiver->AddedStreams();
        ASSERT_EQ(streams.size(), 1u);
        const auto tracks = streams.front()->GetAudioTracks();
        ASSERT_EQ(tracks.size(), 1u);
        const auto& origin = d.sender->origins.front();

        struct Seen {
            std::mutex mutex;
            std::vector<uint32_t> reportedSsrcs;
            std::vector<uint32_t> senderSsrcs;
        };
        const auto seen = std::make_shared<Seen>();
        const auto receiverReports =
            origin->RegisterReceiverReportHandler([seen](const protocol::rtcp::ReceiverReport& report) {
                std::lock_guard<std::mutex> lock(seen->mutex);
                seen->reportedSsrcs.push_back(report.mediaSsrc);
                return true;
            });
        const auto senderReports = tracks.front()->GetIStream()->RegisterSenderReportHandler(
            [seen](const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
                std::lock_guard<std::mutex> lock(seen->mutex);
                seen->senderSsrcs.push_back(report->GetSenderSsrc().ssrcIdentifier);
                return true;
            });
        ReceivedRtp received(tracks.front()->GetIStream());

        Publish(origin, d.ssrc, 60);
        EXPECT_TRUE(received.WaitForCount(50)) << received.SequenceNumbers().size() << " received";
        const auto both = [&] {
            std::lock_guard<std::mutex> lock(seen->mutex);
            return !seen->reportedSsrcs.empty() && !seen->senderSsrcs.empty();
        };
        EXPECT_TRUE(tavrin::test::WaitUntil(both, 5s));
        std::lock_guard<std::mutex> lock(seen->mutex);
        EXPECT_EQ(std::set<uint32_t>(seen->reportedSsrcs.begin(), seen->reportedSsrcs.end()),
                  std::set<uint32_t>{d.ssrc});
        EXPECT_EQ(std::set<uint32_t>(seen->senderSsrcs.begin(), seen->senderSsrcs.end()), std::set<uint32_t>{d.ssrc});
    }
}

// An intruder's socket, never checked by ICE, and the relay, from the address the answerer knows as the
// offerer's, send forged packets before the first genuine one and replays of every genuine one after
// it: the answerer's stream gets each genuine packet once, and answers nothing to the intruder.
TEST_F(SdesBetweenTwoConnectionsTest, ForgedAndReplayedSrtpReachesNoStream) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    std::unique_ptr<RecordingUdpRelay> relay;
    ASSERT_NO_FATAL_FAILURE(relay = NegotiateThroughRelay());
    const auto key = FirstSectionKey(offerText);
    ASSERT_EQ(key.size(), 30u);
    const uint16_t answererPort = answerer->connection->GetSocketId().GetPort().GetValue();
    const auto streams = answerer->AddedStreams();
    ASSERT_EQ(streams.size(), 1u);
    ASSERT_EQ(streams.front()->GetAudioTracks().size(), 1u);
    ReceivedRtp received(streams.front()->GetAudioTracks().front()->GetIStream());
    PlainUdpSocket intruder;

    // Forged: under a key no description names, and the offer's key with a broken tag.
    std::vector<uint8_t> otherKey(key.rbegin(), key.rend());
    protocol::test::LibsrtpSession forger(false, otherKey, protocol::test::LibsrtpSession::Direction::Outbound,
                                          kOffererAudio);
    protocol::test::LibsrtpSession keyed(false, key, protocol::test::LibsrtpSession::Direction::Outbound,
                                         kOffererAudio);
    const auto rtp = [](uint16_t sequenceNumber) {
        std::vector<uint8_t> packet = {0x80,
                                       111,
                                       static_cast<uint8_t>(sequenceNumber >> 8),
                                       static_cast<uint8_t>(sequenceNumber),
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0,
                                       0x04,
                                       0x57};
        packet.insert(packet.end(), 20, 0xf8);
        return packet;
    };
    auto brokenTag = keyed.Protect(rtp(3));
    brokenTag.back() ^= 0x01;
    for (const auto& forged : {forger.Protect(rtp(1)), brokenTag}) {
        ASSERT_TRUE(intruder.SendTo(answererPort, forged));
        ASSERT_TRUE(relay->SendToSecond(forged));
    }
    EXPECT_FALSE(received.WaitForCount(1, 300ms)) << "a forged packet arrived";

    // Our SRTP stage refuses, with a debug assertion, what reaches it before its keys.
    const tavrin::test::ExpectedDebugAssertions unkeyed;
    const auto& origin = offererMedia.origins.front();
    const auto send = [&origin](uint16_t from, uint16_t to) {
        for (uint16_t index = from; index < to; ++index) {
            origin->PublishRtpMessage(LoopbackConnectionFixture::RtpPayload(kOffererAudio, 111, index, 960u * index,
                                                                            std::vector<uint8_t>(40, 0x5a)));
            std::this_thread::sleep_for(10ms);
        }
    };
    send(0, 10);
    ASSERT_TRUE(received.WaitForCount(10 - unkeyed.Count())) << received.SequenceNumbers().size() << " received";
    std::vector<std::vector<uint8_t>> genuine;
    for (const auto& datagram : relay->FromFirst()) {
        if (IsRtpOrRtcp(datagram) && !IsRtcp(datagram) && (datagram[1] & 0x7f) == 111) {
            genuine.push_back(datagram);
        }
    }
    ASSERT_FALSE(genuine.empty());
    for (const auto& replay : genuine) {
        ASSERT_TRUE(intruder.SendTo(answererPort, replay));
        ASSERT_TRUE(relay->SendToSecond(replay));
    }
    auto tampered = genuine.back();
    tampered[3] ^= 0x20;  // a later sequence number under the old tag
    ASSERT_TRUE(relay->SendToSecond(tampered));
    std::this_thread::sleep_for(200ms);
    send(10, 15);
    ASSERT_TRUE(received.WaitForCount(15 - unkeyed.Count())) << received.SequenceNumbers().size() << " received";
    std::this_thread::sleep_for(200ms);
    std::vector<uint16_t> expected;
    for (uint16_t number = static_cast<uint16_t>(unkeyed.Count()); number < 15; ++number) {
        expected.push_back(number);
    }
    EXPECT_EQ(received.RtpSequenceNumbers(), expected);
    // What the relay sends does reach the stream when it authenticates and is new; the same from the
    // intruder's unchecked address does not.
    ASSERT_TRUE(intruder.SendTo(answererPort, keyed.Protect(rtp(100))));
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(relay->SendToSecond(keyed.Protect(rtp(101))));
    expected.push_back(101);
    EXPECT_TRUE(received.WaitForCount(expected.size()));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(received.RtpSequenceNumbers(), expected);

    // The answerer still sends to the offerer alone.
    const auto offererStreams = offerer->AddedStreams();
    ASSERT_EQ(offererStreams.size(), 1u);
    ReceivedRtp back(offererStreams.front()->GetAudioTracks().front()->GetIStream());
    for (uint16_t index = 0; index < 5; ++index) {
        answererMedia.origins.front()->PublishRtpMessage(LoopbackConnectionFixture::RtpPayload(
            kAnswererAudio, 111, index, 960u * index, std::vector<uint8_t>(40, 0x5a)));
    }
    EXPECT_TRUE(back.WaitForCount(5)) << back.SequenceNumbers().size() << " received";
    const auto taught = intruder.Drain(300ms);
    EXPECT_TRUE(taught.empty()) << taught.size() << " datagrams reached the intruder";
}

// ffmpeg's SRTP, keyed with the offer's audio line, stands in for the offerer's audio: passed on from
// the address the answerer checked, every packet reaches the answerer's remote stream in order.
TEST_F(SdesBetweenTwoConnectionsTest, FfmpegsSrtpUnderTheOffersKeyReachesTheRemoteStream) {
    if (tavrin::test::ExternalProcess::Run({"ffmpeg", "-version"}).exitCode != 0) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("ffmpeg is not installed");
    }
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    std::unique_ptr<RecordingUdpRelay> relay;
    ASSERT_NO_FATAL_FAILURE(relay = NegotiateThroughRelay());
    std::smatch crypto;
    ASSERT_TRUE(std::regex_search(offerText, crypto, std::regex("inline:([A-Za-z0-9+/=]+)"))) << offerText;
    const auto streams = answerer->AddedStreams();
    ASSERT_EQ(streams.size(), 1u);
    ASSERT_EQ(streams.front()->GetAudioTracks().size(), 1u);
    ReceivedRtp received(streams.front()->GetAudioTracks().front()->GetIStream());

    PlainUdpSocket ffmpegSink;
    const auto run = SendOpusWithFfmpeg(crypto[1].str(), ffmpegSink.Port());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<uint16_t> sent;
    for (const auto& datagram : ffmpegSink.Drain(200ms)) {
        if (IsRtpOrRtcp(datagram.bytes) && !IsRtcp(datagram.bytes)) {
            ASSERT_EQ(datagram.bytes[1] & 0x7f, 111);
            ASSERT_EQ(Word(datagram.bytes, 8), kOffererAudio);
            sent.push_back(static_cast<uint16_t>(datagram.bytes[2] << 8 | datagram.bytes[3]));
            ASSERT_TRUE(relay->SendToSecond(datagram.bytes));
            std::this_thread::sleep_for(5ms);
        }
    }
    ASSERT_GE(sent.size(), 20u);
    EXPECT_TRUE(received.WaitForCount(sent.size())) << received.SequenceNumbers().size() << " of " << sent.size();
    EXPECT_EQ(received.RtpSequenceNumbers(), sent);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
