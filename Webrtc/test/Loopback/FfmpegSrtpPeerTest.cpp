// ffmpeg as the SRTP peer of one of our connections, keyed with the descriptions' a=crypto lines, each
// way: as the receiver, it decodes our stream and its receiver report, naming our sender report, gives
// the sent stream its round-trip time, and unauthenticated copies of it reach no stream; as the sender,
// our receiver report names its sender report.
#include "PlainUdpSocket.h"
#include "ReceivedRtp.h"
#include "RtspTestServer.h"
#include "SdesConnectionPair.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "ProtocolTest/LibsrtpSession.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint64_t kNtpToUnixSeconds = 2208988800u;

// RFC 7983: a first byte of 0 to 3 is STUN.
bool IsStun(const Bytes& datagram) {
    return !datagram.empty() && datagram[0] <= 3;
}

// The middle 32 bits of an NTP time stamp (RFC 3550 section 6.4.1), as LSR carries them.
uint32_t Compact(uint64_t ntp) {
    return static_cast<uint32_t>(ntp >> 16);
}

uint64_t NtpNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch);
    const auto fraction = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds).count();
    return (static_cast<uint64_t>(seconds.count()) + kNtpToUnixSeconds) << 32 |
           ((static_cast<uint64_t>(fraction) << 32) / 1000000000u);
}

// The one report block of a receiver report (RFC 3550 section 6.4.2).
struct ReportBlock {
    uint32_t senderSsrc = 0;
    uint32_t mediaSsrc = 0;
    uint32_t cumulativeLost = 0;
    uint32_t extendedHighestSequenceNumber = 0;
    uint32_t lastSenderReport = 0;
    uint32_t delaySinceLastSenderReport = 0;
};

// The block of the compound's first packet when that is a receiver report with one block.
bool TryReadReportBlock(const Bytes& compound, ReportBlock* block) {
    if (compound.size() < 32 || compound[1] != 201 || (compound[0] & 0x1f) != 1) {
        return false;
    }
    block->senderSsrc = Word(compound, 4);
    block->mediaSsrc = Word(compound, 8);
    block->cumulativeLost = Word(compound, 12) & 0xffffffu;
    block->extendedHighestSequenceNumber = Word(compound, 16);
    block->lastSenderReport = Word(compound, 24);
    block->delaySinceLastSenderReport = Word(compound, 28);
    return true;
}

// The NTP time stamp of a compound whose first packet is a sender report.
bool TryReadSenderReportNtp(const Bytes& compound, uint64_t* ntp) {
    if (compound.size() < 28 || compound[1] != 200) {
        return false;
    }
    *ntp = static_cast<uint64_t>(Word(compound, 8)) << 32 | Word(compound, 12);
    return true;
}

// Between two of our connections on 127.0.0.1: the first is told the second is at FacingFirst(), the
// second that the first is at FacingSecond(). STUN always passes, so that their ICE pair holds. Until
// Divert, RTP and RTCP of the first go to the second; after it, to a peer without rtcp-mux instead,
// from a pair of sockets of the test (RTP to its port, RTCP to the port one above), and what the peer
// sends back to the pair's RTCP socket goes to the first at once, as the given function makes it (or
// not, when it gives nothing). What the first, the second and the peer send, STUN aside, is kept.
class DivertingUdpRelay {
public:
    DivertingUdpRelay(uint16_t firstPort, uint16_t secondPort)
        : firstPort_(firstPort), secondPort_(secondPort), thread_([this] { Run(); }) {}
    ~DivertingUdpRelay() {
        stop_ = true;
        thread_.join();
    }
    DivertingUdpRelay(const DivertingUdpRelay&) = delete;
    DivertingUdpRelay& operator=(const DivertingUdpRelay&) = delete;

    uint16_t FacingFirst() const { return facingFirst_.Port(); }
    uint16_t FacingSecond() const { return facingSecond_.Port(); }

    using Conversion = std::function<Bytes(const Bytes&)>;

    // Before the peer sends: the function is then used on the relay's thread alone.
    void Divert(uint16_t peerRtpPort, Conversion toFirst) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            toFirst_ = std::move(toFirst);
        }
        peerRtpPort_ = peerRtpPort;
    }
    uint16_t DivertingRtpPort() const { return diverting_.rtp->Port(); }

    std::vector<Bytes> FromFirst() const { return Copy(fromFirst_); }
    std::vector<Bytes> FromSecond() const { return Copy(fromSecond_); }
    std::vector<Bytes> FromDivertedPeer() const { return Copy(fromDivertedPeer_); }

    // A datagram to the first from the address it knows as the second's.
    bool SendToFirst(const Bytes& bytes) const { return facingFirst_.SendTo(firstPort_, bytes); }
    // A datagram to the second from the address it knows as the first's.
    bool SendToSecond(const Bytes& bytes) const { return facingSecond_.SendTo(secondPort_, bytes); }

private:
    std::vector<Bytes> Copy(const std::vector<Bytes>& datagrams) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return datagrams;
    }
    void Keep(std::vector<Bytes>* datagrams, const Bytes& datagram) {
        std::lock_guard<std::mutex> lock(mutex_);
        datagrams->push_back(datagram);
    }

    Bytes Converted(const Bytes& datagram) {
        Conversion conversion;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            conversion = toFirst_;
        }
        return conversion ? conversion(datagram) : Bytes{};
    }

    void Run() {
        PlainUdpSocket::Datagram datagram;
        while (!stop_) {
            if (facingFirst_.Receive(2ms, &datagram) && datagram.sourcePort == firstPort_) {
                const uint16_t peer = peerRtpPort_;
                if (IsStun(datagram.bytes) || peer == 0) {
                    facingSecond_.SendTo(secondPort_, datagram.bytes);
                } else if (IsRtcp(datagram.bytes)) {
                    diverting_.rtcp->SendTo(static_cast<uint16_t>(peer + 1), datagram.bytes);
                } else {
                    diverting_.rtp->SendTo(peer, datagram.bytes);
                }
                if (!IsStun(datagram.bytes)) {
                    Keep(&fromFirst_, datagram.bytes);
                }
            }
            if (facingSecond_.Receive(2ms, &datagram) && datagram.sourcePort == secondPort_) {
                facingFirst_.SendTo(firstPort_, datagram.bytes);
                if (!IsStun(datagram.bytes)) {
                    Keep(&fromSecond_, datagram.bytes);
                }
            }
            if (diverting_.rtcp->Receive(1ms, &datagram)) {
                Keep(&fromDivertedPeer_, datagram.bytes);
                const Bytes converted = Converted(datagram.bytes);
                if (!converted.empty()) {
                    facingFirst_.SendTo(firstPort_, converted);
                }
            }
            diverting_.rtp->Receive(0ms, &datagram);  // the peer's first packets, which open its path
        }
    }

    const uint16_t firstPort_;
    const uint16_t secondPort_;
    PlainUdpSocket facingFirst_;
    PlainUdpSocket facingSecond_;
    UdpSocketPair diverting_;
    std::atomic<uint16_t> peerRtpPort_{0};
    mutable std::mutex mutex_;
    std::vector<Bytes> fromFirst_;
    std::vector<Bytes> fromSecond_;
    std::vector<Bytes> fromDivertedPeer_;
    Conversion toFirst_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class FfmpegSrtpPeerTest : public SdesConnectionPair {
protected:
    void SetUp() override {
        if (tavrin::test::ExternalProcess::Run({"ffmpeg", "-version"}).exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("ffmpeg is not installed");
        }
        ASSERT_TRUE(offerer->Built() && answerer->Built());
        offerer->connection->AddStream(offererMedia.stream);
        answerer->connection->AddStream(answererMedia.stream);
        const uint16_t offererPort = offerer->connection->GetSocketId().GetPort().GetValue();
        const uint16_t answererPort = answerer->connection->GetSocketId().GetPort().GetValue();
        relay = std::make_unique<DivertingUdpRelay>(offererPort, answererPort);
        ASSERT_NO_FATAL_FAILURE(
            Negotiate(MovedTo(offererPort, relay->FacingSecond()), MovedTo(answererPort, relay->FacingFirst())));
    }

    // Stereo Opus of ffmpeg's encoder, 20 ms a packet at 510 kbit/s, as the payloads of its RTP muxer.
    static std::vector<Bytes> OpusPayloads(double seconds) {
        PlainUdpSocket sink;
        std::ostringstream duration;
        duration << "sine=frequency=440:duration=" << seconds;
        tavrin::test::ExternalProcess encoder({"ffmpeg",
                                               "-hide_banner",
                                               "-loglevel",
                                               "error",
                                               "-readrate",
                                               "4",
                                               "-f",
                                               "lavfi",
                                               "-i",
                                               duration.str(),
                                               "-ar",
                                               "48000",
                                               "-ac",
                                               "2",
                                               "-c:a",
                                               "libopus",
                                               "-b:a",
                                               "510k",
                                               "-f",
                                               "rtp",
                                               "rtp://127.0.0.1:" + std::to_string(sink.Port())});
        std::vector<Bytes> payloads;
        PlainUdpSocket::Datagram datagram;
        while (sink.Receive(1500ms, &datagram)) {
            const size_t header = 12 + 4 * (datagram.bytes[0] & 0x0f);
            if (IsRtpOrRtcp(datagram.bytes) && !IsRtcp(datagram.bytes) && datagram.bytes.size() > header) {
                payloads.emplace_back(datagram.bytes.begin() + static_cast<std::ptrdiff_t>(header),
                                      datagram.bytes.end());
            }
        }
        EXPECT_EQ(encoder.Wait(5s), 0) << encoder.ReadOutput();
        return payloads;
    }

    static std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket> SenderReport(uint32_t ssrc, uint64_t ntp,
                                                                                         uint32_t rtpTimeStamp) {
        protocol::rtcp::parsing::RtcpSenderReportPacketContent report;
        report.senderSsrc.ssrcIdentifier = ssrc;
        report.senderInfo.ntpTimestamp = ntp;
        report.senderInfo.rtpTimestamp = rtpTimeStamp;
        return std::make_shared<protocol::rtcp::parsing::RtcpSenderReportPacket>(std::move(report));
    }

    std::unique_ptr<DivertingUdpRelay> relay;
};

// What our offerer sends goes to ffmpeg's RTSP player instead of the answerer, keyed with the offer's
// audio line; ffmpeg decodes every packet. Its receiver report (plain RTCP: ffmpeg protects only what
// it reads), protected by libsrtp2 under the answer's key and passed on at once from the answerer's
// address, reaches the offerer's stream: its LSR names a sender report we sent, the round-trip time
// worked out from it is that of loopback, and the sent stream's extended receiver-report statistics
// hold both.
TEST_F(FfmpegSrtpPeerTest, AsTheReceiverItsReportOfOurSenderReportGivesTheSentStreamItsRoundTripTime) {
    const auto offerKey = FirstSectionKey(offerText);
    const auto answerKey = FirstSectionKey(answerText);
    ASSERT_EQ(offerKey.size(), 30u);
    ASSERT_EQ(answerKey.size(), 30u);
    const auto opus = OpusPayloads(8);
    ASSERT_GE(opus.size(), 300u);

    const std::string description =
        "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=audio 0 RTP/SAVP 111\r\na=rtpmap:111 opus/48000/2\r\na=control:trackID=0\r\n"
        "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:" +
        FirstSectionInlineKey(offerText) + "\r\n";
    RtspTestServer rtsp(description, relay->DivertingRtpPort());
    tavrin::test::ExternalProcess player({"ffmpeg", "-hide_banner", "-loglevel", "info", "-rtsp_transport", "udp", "-i",
                                          rtsp.Url(), "-map", "0:a", "-c:a", "pcm_s16le", "-f", "framecrc", "-"});
    const uint16_t playerPort = rtsp.WaitForPlay(20s);
    ASSERT_NE(playerPort, 0) << player.ReadOutput();
    // Its receiver reports, protected as the offerer expects the answerer's SRTCP (under the answer's
    // key), go to the offerer as they come.
    const auto protection = std::make_shared<protocol::test::LibsrtpSession>(
        false, answerKey, protocol::test::LibsrtpSession::Direction::Outbound, kOffererAudio + 1);
    relay->Divert(playerPort, [protection](const Bytes& datagram) {
        ReportBlock block;
        return TryReadReportBlock(datagram, &block) ? protection->ProtectRtcp(datagram) : Bytes{};
    });

    struct Seen {
        std::mutex mutex;
        std::vector<protocol::rtcp::ReceiverReport> reports;
    };
    const auto seen = std::make_shared<Seen>();
    const auto& origin = offererMedia.origins.front();
    const auto registration =
        origin->RegisterReceiverReportHandler([seen](const protocol::rtcp::ReceiverReport& report) {
            std::lock_guard<std::mutex> lock(seen->mutex);
            seen->reports.push_back(report);
            return true;
        });

    // Our SRTP stage refuses, with a debug assertion, what reaches it before its keys.
    const tavrin::test::ExpectedDebugAssertions unkeyed;
    // ffmpeg reports once it has received some 280 kB; an SR goes out after every tenth packet.
    const auto playerReport = [&] {
        for (const auto& datagram : relay->FromDivertedPeer()) {
            ReportBlock block;
            if (TryReadReportBlock(datagram, &block)) {
                return datagram;
            }
        }
        return Bytes{};
    };
    uint16_t published = 0;
    for (; published < opus.size() && (published < 250 || playerReport().empty()); ++published) {
        origin->PublishRtpMessage(
            LoopbackConnectionFixture::RtpPayload(kOffererAudio, 111, published, 960u * published, opus[published]));
        if (published % 10 == 9) {
            origin->PublishSenderReport(SenderReport(kOffererAudio, NtpNow(), 960u * published));
        }
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return !playerReport().empty(); }, 5s))
        << published << " packets published; ffmpeg said:\n"
        << player.ReadOutput();
    const Bytes report = playerReport();
    ReportBlock block;
    ASSERT_TRUE(TryReadReportBlock(report, &block));
    EXPECT_EQ(block.senderSsrc, kOffererAudio + 1) << "ffmpeg reports as its sender's SSRC + 1";
    EXPECT_EQ(block.mediaSsrc, kOffererAudio);
    EXPECT_EQ(block.cumulativeLost, 0u);

    // The sender reports on the wire, read under the offer's key: the LSR names one of them.
    std::set<uint32_t> sentReports;
    protocol::test::LibsrtpSession srtcp(false, offerKey, protocol::test::LibsrtpSession::Direction::Inbound,
                                         kOffererAudio);
    for (auto datagram : relay->FromFirst()) {
        uint64_t ntp = 0;
        if (IsRtcp(datagram) && srtcp.UnprotectRtcp(&datagram) == srtp_err_status_ok &&
            TryReadSenderReportNtp(datagram, &ntp)) {
            sentReports.insert(Compact(ntp));
        }
    }
    ASSERT_FALSE(sentReports.empty());
    EXPECT_EQ(sentReports.count(block.lastSenderReport), 1u) << "LSR " << block.lastSenderReport;
    EXPECT_LT(block.delaySinceLastSenderReport, 65536u) << "under a second since our last sender report";

    const auto reportOfPlayer = [&]() -> boost::optional<protocol::rtcp::ReceiverReport> {
        std::lock_guard<std::mutex> lock(seen->mutex);
        for (const auto& each : seen->reports) {
            if (each.senderSsrc == block.senderSsrc) {
                return each;
            }
        }
        return boost::none;
    };
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return reportOfPlayer().has_value(); }, 5s));
    const auto received = *reportOfPlayer();
    EXPECT_EQ(received.mediaSsrc, kOffererAudio);
    EXPECT_EQ(received.senderReportCompactNtpTimeStamp, block.lastSenderReport);
    ASSERT_TRUE(received.roundTripTimeStatistics.has_value()) << received;
    const auto roundTripTime = received.roundTripTimeStatistics->roundTripTime;
    EXPECT_GE(roundTripTime.count(), 0);
    // On loopback, though a loaded machine delays the report on either side by up to some 150 ms.
    EXPECT_LT(roundTripTime, 500ms);

    std::shared_ptr<protocol::rtcp::RtcpReceiverReportExtendedStatistics> statistics;
    ASSERT_TRUE(f.rtcpSubscriptionStatistics->TryGetReceiverReportExtendedStatistics(
        protocol::rtp::StatisticsType::Incoming,
        protocol::rtp::RtpSubscriptionStatisticsLookupKey{
            protocol::rtp::SubscriptionStreamIdentifier(received.subscriptionStreamId),
            protocol::rtp::parsing::RtpSsrc(kOffererAudio)},
        &statistics));
    std::shared_ptr<const protocol::rtcp::RtcpReceiverReportExtendedStatisticsRecord> record;
    ASSERT_TRUE(statistics->TryGetStatisticsRecord(&record));
    EXPECT_EQ(record->lastSenderReport, block.lastSenderReport);
    EXPECT_EQ(record->delaySinceLastSenderReport, block.delaySinceLastSenderReport);
    EXPECT_EQ(record->extendedHighestSequenceNumberReceived, block.extendedHighestSequenceNumber);
    EXPECT_EQ(record->roundTripTime, roundTripTime.count());

    // The same report unprotected, and protected under the offer's key instead, each as from a
    // sender of its own, reaches no stream.
    const auto fromSender = [&report](uint32_t ssrc) {
        Bytes copy = report;
        for (size_t at = 0; at < 4; ++at) {
            copy[4 + at] = static_cast<uint8_t>(ssrc >> (24 - 8 * at));
        }
        return copy;
    };
    protocol::test::LibsrtpSession wrongKey(false, offerKey, protocol::test::LibsrtpSession::Direction::Outbound,
                                            0x5a5a0002);
    ASSERT_TRUE(relay->SendToFirst(fromSender(0x5a5a0001)));
    ASSERT_TRUE(relay->SendToFirst(wrongKey.ProtectRtcp(fromSender(0x5a5a0002))));
    std::this_thread::sleep_for(300ms);
    {
        std::lock_guard<std::mutex> lock(seen->mutex);
        for (const auto& each : seen->reports) {
            EXPECT_NE(each.senderSsrc & 0xffff0000u, 0x5a5a0000u) << each;
        }
    }

    // framecrc writes a line (stream, dts, pts, duration, size, CRC) for each frame decoded, as it
    // goes. The frames of the packets published so far are out once more packets follow them; how
    // many ffmpeg holds back varies with the machine's load, so the wait below goes on feeding it.
    uint16_t next = published;
    auto nextPublished = std::chrono::steady_clock::now();
    const auto feed = [&] {
        if (next < opus.size() && std::chrono::steady_clock::now() >= nextPublished) {
            origin->PublishRtpMessage(
                LoopbackConnectionFixture::RtpPayload(kOffererAudio, 111, next, 960u * next, opus[next]));
            ++next;
            nextPublished += 5ms;
        }
    };
    const auto missingFrames = [&player, &published, &unkeyed] {
        const std::string output = player.ReadOutput();
        const std::regex frame("0, +[0-9]+, +([0-9]+), +960, +3840, 0x");
        std::set<uint64_t> times;
        for (std::sregex_iterator at(output.begin(), output.end(), frame), end; at != end; ++at) {
            times.insert(std::stoull((*at)[1].str()));
        }
        size_t missing = 0;
        for (uint64_t index = 0; index + unkeyed.Count() < published; ++index) {
            missing += times.count(960 * index) == 0 ? 1 : 0;
        }
        return missing;
    };
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            feed();
            return missingFrames() == 0;
        },
        5s))
        << missingFrames() << " of " << published << " packets not decoded, " << unkeyed.Count()
        << " published before the keys, " << next - published << " more after them";
    // Reading, it heeds a second signal at once; the first is this one, the second its destructor's.
    ::kill(player.GetPid(), SIGINT);
}

// ffmpeg's SRTP and SRTCP, keyed with the offer's audio line, stand in for the offerer's audio: each
// sender report it sends is answered by the answerer with a receiver report, read under the answer's
// key, that names it (LSR) with a delay below a second (DLSR) and counts every packet.
TEST_F(FfmpegSrtpPeerTest, AsTheSenderItsSenderReportsAreNamedByOurReceiverReports) {
    const auto offerKey = FirstSectionKey(offerText);
    const auto answerKey = FirstSectionKey(answerText);
    ASSERT_EQ(answerKey.size(), 30u);
    const auto streams = answerer->AddedStreams();
    ASSERT_EQ(streams.size(), 1u);
    ASSERT_EQ(streams.front()->GetAudioTracks().size(), 1u);
    ReceivedRtp received(streams.front()->GetAudioTracks().front()->GetIStream());

    UdpSocketPair sink;
    const auto run = SendOpusWithFfmpeg(FirstSectionInlineKey(offerText), sink.rtp->Port());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    std::vector<uint16_t> sequenceNumbers;
    for (const auto& datagram : sink.rtp->Drain(200ms)) {
        sequenceNumbers.push_back(static_cast<uint16_t>(datagram.bytes[2] << 8 | datagram.bytes[3]));
        ASSERT_TRUE(relay->SendToSecond(datagram.bytes));
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_GE(sequenceNumbers.size(), 20u);
    ASSERT_TRUE(received.WaitForCount(sequenceNumbers.size()));

    // Its sender reports (the first and the one with its goodbye), after the packets they report on.
    std::vector<uint32_t> senderReports;
    protocol::test::LibsrtpSession srtcp(false, offerKey, protocol::test::LibsrtpSession::Direction::Inbound,
                                         kOffererAudio);
    for (const auto& datagram : sink.rtcp->Drain(200ms)) {
        auto plain = datagram.bytes;
        uint64_t ntp = 0;
        ASSERT_EQ(srtcp.UnprotectRtcp(&plain), srtp_err_status_ok);
        ASSERT_TRUE(TryReadSenderReportNtp(plain, &ntp));
        senderReports.push_back(Compact(ntp));
        ASSERT_TRUE(relay->SendToSecond(datagram.bytes));
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_GE(senderReports.size(), 1u);

    const auto answers = [&] {
        std::vector<ReportBlock> blocks;
        for (auto datagram : relay->FromSecond()) {
            if (!IsRtcp(datagram) || datagram[1] != 201) {
                continue;
            }
            protocol::test::LibsrtpSession open(false, answerKey, protocol::test::LibsrtpSession::Direction::Inbound,
                                                Word(datagram, 4));
            ReportBlock block;
            if (open.UnprotectRtcp(&datagram) == srtp_err_status_ok && TryReadReportBlock(datagram, &block) &&
                block.mediaSsrc == kOffererAudio) {
                blocks.push_back(block);
            }
        }
        return blocks;
    };
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return answers().size() >= senderReports.size(); }, 5s))
        << answers().size() << " answers to " << senderReports.size() << " sender reports";
    const auto blocks = answers();
    std::vector<uint32_t> named;
    for (const auto& block : blocks) {
        named.push_back(block.lastSenderReport);
        EXPECT_LT(block.delaySinceLastSenderReport, 65536u);
        EXPECT_EQ(block.cumulativeLost, 0u);
    }
    EXPECT_EQ(named, senderReports);
    EXPECT_EQ(blocks.back().extendedHighestSequenceNumber & 0xffffu, sequenceNumbers.back());
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
