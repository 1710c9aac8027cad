// aiortc answers the offer of a whole connection of ours over 127.0.0.1: ICE and DTLS connect, aiortc
// decrypts the opus and VP8 RTP we send, and its receiver reports come back to our stream origins. A
// fingerprint in the answer that is not aiortc's certificate's gives no media either way.
#include "LoopbackConnectionFixture.h"

#include "Common/System/InputDropCounter.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "ProtocolTest/DtlsTestIdentities.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// DTLS records our handlers refused: a peer whose certificate the description does not name.
uint64_t DtlsRefusals() {
    uint64_t sum = 0;
    for (const char* reason :
         {"dtls-fingerprint-mismatch", "dtls-handshake-error", "dtls-after-failure", "dtls-unhandled-record"}) {
        sum += system::InputDropCounter::CountOf(reason);
    }
    return sum;
}

using namespace std::chrono_literals;
using protocol::dtls::test::DtlsTestIdentities;

constexpr uint32_t kAudioSsrc = 1111;
constexpr uint32_t kVideoSsrc = 2222;
constexpr uint16_t kPackets = 60;

// The sequence numbers aiortc reported for one kind, in order.
std::vector<int> Received(const std::string& output, const std::string& kind, uint32_t ssrc, int payloadType) {
    const std::string prefix = "RTP " + kind + " " + std::to_string(ssrc) + " " + std::to_string(payloadType) + " ";
    std::vector<int> numbers;
    for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1)) {
        numbers.push_back(std::atoi(output.c_str() + at + prefix.size()));
    }
    return numbers;
}

// Reads our offer, answers it, and reports every RTP packet that SRTP let through and every receiver
// report it sends. aioice leaves out the loopback
// address, the only one of these tests.
constexpr char kAiortcAnswerer[] = R"PY(
import asyncio, sys
import aioice.ice
aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: ["127.0.0.1"]
from aiortc import RTCPeerConnection, RTCSessionDescription
from aiortc.rtcrtpreceiver import RTCRtpReceiver
from aiortc.rtp import RtcpRrPacket, RtcpSrPacket

counts = {}
handle_rtp = RTCRtpReceiver._handle_rtp_packet
async def counting_rtp(self, packet, arrival_time_ms):
    kind = self._RTCRtpReceiver__kind
    counts[kind] = counts.get(kind, 0) + 1
    print("RTP", kind, packet.ssrc, packet.payload_type, packet.sequence_number, flush=True)
    await handle_rtp(self, packet, arrival_time_ms)
RTCRtpReceiver._handle_rtp_packet = counting_rtp

send_rtcp = RTCRtpReceiver._send_rtcp
async def reporting_rtcp(self, packet):
    if isinstance(packet, RtcpRrPacket):
        print("RR", " ".join(str(report.ssrc) for report in packet.reports), flush=True)
    await send_rtcp(self, packet)
RTCRtpReceiver._send_rtcp = reporting_rtcp

handle_rtcp = RTCRtpReceiver._handle_rtcp_packet
async def receiving_rtcp(self, packet):
    if isinstance(packet, RtcpSrPacket):
        print("SR", packet.ssrc, packet.sender_info.packet_count, packet.sender_info.octet_count, flush=True)
    await handle_rtcp(self, packet)
RTCRtpReceiver._handle_rtcp_packet = receiving_rtcp

async def read_until(marker):
    lines = []
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line or line.strip() == marker:
            return lines
        lines.append(line.rstrip("\r\n"))

async def main():
    pc = RTCPeerConnection()
    @pc.on("connectionstatechange")
    def on_state():
        print("STATE", pc.connectionState, flush=True)
    offer = "\r\n".join(await read_until("END-OFFER")) + "\r\n"
    await pc.setRemoteDescription(RTCSessionDescription(sdp=offer, type="offer"))
    await pc.setLocalDescription(await pc.createAnswer())
    print(pc.localDescription.sdp, flush=True)
    print("END-ANSWER", flush=True)
    await read_until("DONE")
    await pc.close()

asyncio.run(main())
)PY";

// Replaces the last hexadecimal digit of the answer's fingerprints by another.
std::string WithTamperedFingerprint(std::string answer) {
    size_t position = 0;
    while ((position = answer.find("a=fingerprint:", position)) != std::string::npos) {
        const size_t end = answer.find_first_of("\r\n", position);
        char& digit = answer[end - 1];
        digit = digit == '0' ? '1' : '0';
        position = end;
    }
    return answer;
}

// Prints a live offer of audio, video and a data channel, as a browser application with chat makes
// one, and exits.
constexpr char kAiortcDataChannelOfferer[] = R"PY(
import asyncio
from aiortc import RTCPeerConnection

async def main():
    pc = RTCPeerConnection()
    pc.addTransceiver("audio", direction="sendrecv")
    pc.addTransceiver("video", direction="sendrecv")
    pc.createDataChannel("chat")
    await pc.setLocalDescription(await pc.createOffer())
    print(pc.localDescription.sdp, flush=True)
    print("END-OFFER", flush=True)
    await pc.close()

asyncio.run(main())
)PY";

class AiortcAnswersOurOfferTest : public ::testing::Test {
protected:
    // What one session with aiortc showed.
    struct Session {
        bool ready = false;       // a handshake passed our fingerprint check
        std::string output;       // aiortc's
        int receiverReports = 0;  // reached our audio origin
        size_t debugAssertions = 0;
        uint64_t refusedPeers = 0;  // our DTLS handler refusing the handshake
    };

    void SetUp() override {
        const auto probe = tavrin::test::ExternalProcess::Run({"/usr/bin/python3", "-c", "import aiortc"});
        if (probe.exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-aiortc is not installed: " + probe.errors);
        }
    }

    // Reads all of the peer's output so far until the predicate holds or the time is up.
    static bool ReadUntil(tavrin::test::ExternalProcess& peer, std::string* output,
                          const std::function<bool(const std::string&)>& done,
                          std::chrono::milliseconds timeout = 20s) {
        return tavrin::test::WaitUntil(
            [&] {
                *output = peer.ReadOutput();
                return done(*output);
            },
            timeout);
    }

    // Our offer, aiortc's answer as the given function passes it on, then 1.2 s of opus silence frames
    // and VP8 key-frame starts, 20 ms apart, whatever the handshake did.
    // With a marker, the application also asks each origin for a sender report once the media is out,
    // and aiortc's output is awaited until it shows the marker.
    void Run(const std::function<std::string(std::string)>& passAnswer, Session* session,
             const std::string& alsoAwaited = "") {
        const auto ours = f.CreatePeer("ours", DtlsTestIdentities::First());
        ASSERT_TRUE(ours->Built());
        const auto media = f.LocalStream(kAudioSsrc, kVideoSsrc);
        ASSERT_EQ(media.origins.size(), 2u);
        std::atomic<int> receiverReports{0};
        const auto reportRegistration = media.origins.front()->RegisterReceiverReportHandler(
            [&receiverReports](const protocol::rtcp::ReceiverReport&) {
                ++receiverReports;
                return true;
            });
        ours->connection->AddStream(media.stream);

        std::string error;
        const auto offer = ours->CreateOffer(&error);
        ASSERT_NE(offer, nullptr) << error;
        ASSERT_TRUE(ours->SetLocalDescription(offer, &error)) << error;
        // The offer names its host candidate already.
        const auto offerText = f.sdp.Write(*offer->sdp).value_or("");
        ASSERT_NE(offerText.find("a=candidate:"), std::string::npos) << offerText;

        tavrin::test::ExternalProcess peer({"/usr/bin/python3", "-c", kAiortcAnswerer});
        peer.WriteInput(offerText + "END-OFFER\n");
        ASSERT_TRUE(ReadUntil(peer, &session->output,
                              [](const std::string& text) { return text.find("END-ANSWER") != std::string::npos; }))
            << "offer:\n"
            << offerText << "\npeer:\n"
            << session->output;
        const auto answerText = passAnswer(session->output.substr(0, session->output.find("END-ANSWER")));
        const auto answer = std::make_shared<RtcSessionDescription>();
        answer->type = RtcSdpType::kAnswer;
        answer->sdp = f.sdp.Read(answerText);
        ASSERT_NE(answer->sdp, nullptr) << answerText;
        // A refused handshake is reported as a debug assertion.
        const tavrin::test::ExpectedDebugAssertions assertions;
        const uint64_t refusedBefore = DtlsRefusals();
        ASSERT_TRUE(ours->SetRemoteDescription(answer, &error)) << error << "\n" << answerText;

        // A refused handshake ends the wait at once.
        session->ready = ours->WaitForReadyToSendAndReceiveRtpUnless([&assertions] { return assertions.Count() > 0; });
        for (uint16_t index = 0; index < kPackets; ++index) {
            media.origins[0]->PublishRtpMessage(
                LoopbackConnectionFixture::RtpPayload(kAudioSsrc, 111, index, 960u * index, {0xf8, 0xff, 0xfe}));
            media.origins[1]->PublishRtpMessage(LoopbackConnectionFixture::RtpPayload(
                kVideoSsrc, 100, index, 3000u * index, {0x10, 0x00, 0x9d, 0x01, 0x2a, 0x10, 0x00, 0x10, 0x00}));
            std::this_thread::sleep_for(20ms);
        }
        if (!alsoAwaited.empty()) {
            // A sender report names its stream by its sender SSRC.
            const uint32_t ssrcs[] = {kAudioSsrc, kVideoSsrc};
            for (size_t index = 0; index < media.origins.size(); ++index) {
                protocol::rtcp::parsing::RtcpSenderReportPacketContent report;
                report.senderSsrc.ssrcIdentifier = ssrcs[index];
                media.origins[index]->PublishSenderReport(
                    std::make_shared<protocol::rtcp::parsing::RtcpSenderReportPacket>(std::move(report)));
            }
        }
        ReadUntil(
            peer, &session->output,
            [&alsoAwaited](const std::string& text) {
                return text.find("RTP audio") != std::string::npos && text.find("RTP video") != std::string::npos &&
                       text.find("RR ") != std::string::npos &&
                       (alsoAwaited.empty() || text.find(alsoAwaited) != std::string::npos);
            },
            session->ready ? 10s : 3s);
        if (session->ready) {
            tavrin::test::WaitUntil([&] { return receiverReports.load() > 0; }, 5s);
        }
        session->receiverReports = receiverReports.load();
        session->debugAssertions = assertions.Count();
        session->refusedPeers = DtlsRefusals() - refusedBefore;
        peer.WriteInput("DONE\n");
        peer.Wait(10s);
        session->output = peer.ReadOutput();
    }

    LoopbackConnectionFixture f;
};

TEST_F(AiortcAnswersOurOfferTest, AiortcDecryptsOurMediaOnlyWithTheCertificateTheAnswerNames) {
    struct Case {
        const char* name;
        std::function<std::string(std::string)> answer;
        bool media;
    };
    const Case cases[] = {
        {"aiortc's own fingerprint", [](std::string answer) { return answer; }, true},
        {"a tampered fingerprint", WithTamperedFingerprint, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session;
        ASSERT_NO_FATAL_FAILURE(Run(c.answer, &session));
        const auto audio = Received(session.output, "audio", kAudioSsrc, 111);
        const auto video = Received(session.output, "video", kVideoSsrc, 100);
        if (c.media) {
            // Every packet from the first keyed one on came out of aiortc's SRTP, in order, under our SSRCs
            // and payload types.
            EXPECT_TRUE(session.ready);
            for (const auto* numbers : {&audio, &video}) {
                ASSERT_FALSE(numbers->empty()) << session.output;
                // The send pipeline drops what comes before its keys.
                EXPECT_LT(numbers->front(), kPackets / 2) << session.output;
                EXPECT_EQ(numbers->back(), kPackets - 1) << session.output;
                EXPECT_EQ(numbers->size(), static_cast<size_t>(kPackets - numbers->front())) << session.output;
            }
            EXPECT_EQ(session.debugAssertions, 0u);
            EXPECT_EQ(session.refusedPeers, 0u);
        } else {
            // Nothing was sent in the clear or under keys of a rejected handshake.
            EXPECT_TRUE(audio.empty() && video.empty()) << session.output;
            EXPECT_GE(session.refusedPeers, 1u) << "the handshake was refused";
            EXPECT_EQ(session.output.find("RTP "), std::string::npos) << session.output;
        }
    }
}

TEST_F(AiortcAnswersOurOfferTest, ATamperedFingerprintReportsNoReadiness) {
    Session session;
    ASSERT_NO_FATAL_FAILURE(Run(WithTamperedFingerprint, &session));
    EXPECT_FALSE(session.ready) << session.output;
}

TEST_F(AiortcAnswersOurOfferTest, AiortcsReceiverReportsReachOurStreamOrigin) {
    Session session;
    ASSERT_NO_FATAL_FAILURE(Run([](std::string answer) { return answer; }, &session));
    ASSERT_TRUE(session.ready) << session.output;
    EXPECT_NE(session.output.find("RR " + std::to_string(kAudioSsrc)), std::string::npos) << session.output;
    EXPECT_GT(session.receiverReports, 0) << session.output;
}

// aiortc reads the sender reports of both our sending legs, with counts of what it received.
TEST_F(AiortcAnswersOurOfferTest, OurSenderReportsReachAiortc) {
    Session session;
    ASSERT_NO_FATAL_FAILURE(
        Run([](std::string answer) { return answer; }, &session, "SR " + std::to_string(kVideoSsrc)));
    ASSERT_TRUE(session.ready) << session.output;
    for (const uint32_t ssrc : {kAudioSsrc, kVideoSsrc}) {
        const std::string prefix = "SR " + std::to_string(ssrc) + " ";
        const size_t at = session.output.find(prefix);
        ASSERT_NE(at, std::string::npos) << ssrc << "\n" << session.output;
        EXPECT_GT(std::atoi(session.output.c_str() + at + prefix.size()), 0) << "packets counted\n" << session.output;
    }
}

// Our answer refuses aiortc's data channel section (port 0), and the pair is then judged section by
// section: the offer's application section states no direction, so the whole negotiation fails, as
// between two connections of ours.
TEST_F(AiortcAnswersOurOfferTest, AnOfferFromAiortcWithADataChannelFailsAtOurLocalAnswer) {
    tavrin::test::ExternalProcess peer({"/usr/bin/python3", "-c", kAiortcDataChannelOfferer});
    std::string output;
    ASSERT_TRUE(ReadUntil(peer, &output, [](const std::string& text) {
        return text.find("END-OFFER") != std::string::npos;
    })) << output;
    peer.Wait(10s);
    // aiortc's libraries may warn before the offer.
    const size_t start = output.find("v=0");
    ASSERT_NE(start, std::string::npos) << output;
    const std::string offerText = output.substr(start, output.find("END-OFFER") - start);
    ASSERT_NE(offerText.find("m=application"), std::string::npos) << offerText;

    const auto ours = f.CreatePeer("ours", DtlsTestIdentities::First());
    ASSERT_TRUE(ours->Built());
    const auto media = f.LocalStream(kAudioSsrc, kVideoSsrc);
    ours->connection->AddStream(media.stream);
    const auto offer = std::make_shared<RtcSessionDescription>();
    offer->type = RtcSdpType::kOffer;
    offer->sdp = f.sdp.Read(offerText);
    ASSERT_NE(offer->sdp, nullptr) << offerText;
    std::string error;
    ASSERT_TRUE(ours->SetRemoteDescription(offer, &error)) << error;
    const auto answer = ours->CreateAnswer(&error);
    ASSERT_NE(answer, nullptr) << error;
    const auto answerText = f.sdp.Write(*answer->sdp).value_or("");
    EXPECT_NE(answerText.find("m=application 0 "), std::string::npos) << answerText;
    EXPECT_FALSE(ours->SetLocalDescription(answer, &error)) << answerText;
    EXPECT_EQ(error, "Failed to evaluate both offer and answer SDPs") << answerText;
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
