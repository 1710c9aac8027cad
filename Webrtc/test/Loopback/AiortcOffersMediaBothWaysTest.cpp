// aiortc offers audio and video both ways to a whole connection of ours over 127.0.0.1 and sends opus
// and VP8 from its own live tracks while we send opus frames made by ffmpeg for 20 s. Each end counts
// every packet the other sent, aiortc decodes our opus, and sender and receiver reports flow each way
// for every source at the RTCP interval.
#include "LoopbackConnectionFixture.h"
#include "ReceivedRtp.h"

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
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;
using protocol::dtls::test::DtlsTestIdentities;

constexpr uint32_t kAiortcOffersMediaBothWaysAudioSsrc = 1111;
constexpr uint32_t kAiortcOffersMediaBothWaysVideoSsrc = 2222;
constexpr auto kSession = 20s;
constexpr auto kFrameInterval = 20ms;

// Offers sendrecv audio (opus) and video (VP8) from live tracks, reads our answer, and reports: each
// receiver it has set up, each RTP packet of ours that SRTP let through, each audio frame it decoded
// (and whether it holds sound), each sender report of ours, each receiver report it sends and each
// report block about one of its senders that it receives. On STOP it stops sending and prints how many
// packets each sender sent.
constexpr char kAiortcOfferer[] = R"PY(
import asyncio, struct, sys, time
import aioice.ice
aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: ["127.0.0.1"]
from aiortc import RTCPeerConnection, RTCRtpSender, RTCSessionDescription
from aiortc.mediastreams import AudioStreamTrack, VideoStreamTrack, MediaStreamError
from aiortc.rtcdtlstransport import RTCDtlsTransport
from aiortc.rtcrtpreceiver import RTCRtpReceiver
from aiortc.codecs import CODECS
from aiortc.rtp import RtcpRrPacket, RtcpSrPacket

# The payload types of our local stream.
CODECS["audio"][0].payloadType = 111
CODECS["video"][0].payloadType = 96
CODECS["video"][1].parameters = {"apt": 96}

start = time.monotonic()
def now():
    return "%.3f" % (time.monotonic() - start)

# Its DTLS transport reads packets as soon as the handshake ends, and drops those that come before the
# receiver they are for is set up.
receive = RTCRtpReceiver.receive
async def announcing_receive(self, parameters):
    await receive(self, parameters)
    print("RECEIVING", self._RTCRtpReceiver__kind, flush=True)
RTCRtpReceiver.receive = announcing_receive

handle_rtp = RTCRtpReceiver._handle_rtp_packet
async def counting_rtp(self, packet, arrival_time_ms):
    print("RTP", self._RTCRtpReceiver__kind, packet.ssrc, packet.payload_type, packet.sequence_number, flush=True)
    await handle_rtp(self, packet, arrival_time_ms)
RTCRtpReceiver._handle_rtp_packet = counting_rtp

send_rtcp = RTCRtpReceiver._send_rtcp
async def reporting_rtcp(self, packet):
    if isinstance(packet, RtcpRrPacket):
        print("RR-OUT", now(), " ".join(str(report.ssrc) for report in packet.reports), flush=True)
    await send_rtcp(self, packet)
RTCRtpReceiver._send_rtcp = reporting_rtcp

receive_rtcp = RTCRtpReceiver._handle_rtcp_packet
async def receiving_rtcp(self, packet):
    if isinstance(packet, RtcpSrPacket):
        print("SR-IN", now(), packet.ssrc, packet.sender_info.packet_count, flush=True)
    await receive_rtcp(self, packet)
RTCRtpReceiver._handle_rtcp_packet = receiving_rtcp

sender_rtcp = RTCRtpSender._handle_rtcp_packet
async def sender_receiving_rtcp(self, packet):
    if isinstance(packet, (RtcpRrPacket, RtcpSrPacket)):
        for report in packet.reports:
            if report.ssrc == self._ssrc:
                print("RR-IN", now(), self.kind, report.ssrc, flush=True)
    await sender_rtcp(self, packet)
RTCRtpSender._handle_rtcp_packet = sender_receiving_rtcp

# A packet that comes before the connection set up its header extensions fails to parse with an error
# that ends its DTLS transport's receiving; it is dropped, as one that fails otherwise.
handle_rtp_data = RTCDtlsTransport._handle_rtp_data
async def dropping_rtp_data(self, data, arrival_time_ms):
    try:
        await handle_rtp_data(self, data, arrival_time_ms)
    except struct.error:
        pass
RTCDtlsTransport._handle_rtp_data = dropping_rtp_data

async def consume(track):
    while True:
        try:
            frame = await track.recv()
        except MediaStreamError:
            return
        if track.kind == "audio":
            print("FRAME audio", 1 if any(bytes(frame.planes[0])) else 0, flush=True)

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
    pc.on("track", lambda track: asyncio.ensure_future(consume(track)))
    senders = []
    for track, mime in ((AudioStreamTrack(), "audio/opus"), (VideoStreamTrack(), "video/VP8")):
        transceiver = pc.addTransceiver(track, direction="sendrecv")
        transceiver.setCodecPreferences(
            [c for c in RTCRtpSender.getCapabilities(track.kind).codecs if c.mimeType == mime])
        senders.append(transceiver.sender)
    await pc.setLocalDescription(await pc.createOffer())
    print(pc.localDescription.sdp, flush=True)
    print("END-OFFER", flush=True)
    for sender in senders:
        print("SENDER", sender.kind, sender._ssrc, flush=True)
    answer = await read_until("END-ANSWER")
    await pc.setRemoteDescription(RTCSessionDescription(sdp="\r\n".join(answer) + "\r\n", type="answer"))
    await read_until("STOP")
    print("STOPPED", now(), flush=True)
    for sender in senders:
        await sender.stop()
        print("SENT", sender.kind, sender._ssrc, sender._RTCRtpSender__packet_count, flush=True)
    print("END-SENT", flush=True)
    await read_until("DONE")
    await pc.close()

asyncio.run(main())
)PY";

// The packets of an Ogg stream in order (RFC 3533 section 6): each page's segment table gives their
// lengths, a lacing value of 255 continuing the packet into the next segment.
std::vector<std::vector<uint8_t>> OggPackets(const std::string& data) {
    constexpr size_t kPageHeaderSize = 27;
    std::vector<std::vector<uint8_t>> packets;
    std::vector<uint8_t> packet;
    size_t page = 0;
    while (page + kPageHeaderSize <= data.size() && data.compare(page, 4, "OggS") == 0) {
        const size_t segments = static_cast<uint8_t>(data[page + kPageHeaderSize - 1]);
        size_t body = page + kPageHeaderSize + segments;
        if (body > data.size()) {
            break;
        }
        for (size_t segment = 0; segment < segments; ++segment) {
            const size_t length = static_cast<uint8_t>(data[page + kPageHeaderSize + segment]);
            if (body + length > data.size()) {
                return packets;
            }
            packet.insert(packet.end(), data.begin() + static_cast<std::ptrdiff_t>(body),
                          data.begin() + static_cast<std::ptrdiff_t>(body + length));
            body += length;
            if (length < 255) {
                packets.push_back(std::move(packet));
                packet.clear();
            }
        }
        page = body;
    }
    return packets;
}

// One second of a 440 Hz tone as 20-ms opus packets, made by ffmpeg's libopus encoder.
std::vector<std::vector<uint8_t>> OpusFrames(std::string* error) {
    const auto encoded = tavrin::test::ExternalProcess::Run(
        {"/usr/bin/ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
         "-c:a", "libopus", "-b:a", "48k", "-frame_duration", "20", "-f", "ogg", "-"});
    std::vector<std::vector<uint8_t>> frames;
    for (auto& packet : OggPackets(encoded.output)) {
        const std::string start(packet.begin(), packet.begin() + std::min<size_t>(packet.size(), 8));
        if (start != "OpusHead" && start != "OpusTags") {
            frames.push_back(std::move(packet));
        }
    }
    if (frames.empty()) {
        *error = "ffmpeg made no opus frames (exit " + std::to_string(encoded.exitCode) + "): " + encoded.errors;
    }
    return frames;
}

// Lines of aiortc's output that begin with the words.
std::vector<std::vector<std::string>> Lines(const std::string& output, const std::string& first) {
    std::vector<std::vector<std::string>> lines;
    std::istringstream text(output);
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::vector<std::string> split;
        for (std::string word; words >> word;) {
            split.push_back(word);
        }
        if (!split.empty() && split.front() == first) {
            lines.push_back(std::move(split));
        }
    }
    return lines;
}

// The times (s) of the lines whose word at `index` is `value`, in order.
std::vector<double> TimesOf(const std::vector<std::vector<std::string>>& lines, size_t index,
                            const std::string& value) {
    std::vector<double> times;
    for (const auto& line : lines) {
        for (size_t at = index; at < line.size(); ++at) {
            if (line[at] == value) {
                times.push_back(std::atof(line[1].c_str()));
                break;
            }
        }
    }
    return times;
}

// The longest time between two reports, or from the last one to the end.
double LongestGap(const std::vector<double>& times, double end) {
    double longest = 0;
    for (size_t index = 1; index < times.size(); ++index) {
        longest = std::max(longest, times[index] - times[index - 1]);
    }
    return times.empty() ? end : std::max(longest, end - times.back());
}

class AiortcOffersMediaBothWaysTest : public ::testing::Test {
protected:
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

    LoopbackConnectionFixture f;
};

TEST_F(AiortcOffersMediaBothWaysTest, EveryPacketAndReportsForEverySourceCrossBothWays) {
    std::string error;
    const auto opus = OpusFrames(&error);
    ASSERT_FALSE(opus.empty()) << error;

    tavrin::test::ExternalProcess peer({"/usr/bin/python3", "-c", kAiortcOfferer});
    std::string output;
    ASSERT_TRUE(ReadUntil(peer, &output, [](const std::string& text) {
        return text.find("END-OFFER") != std::string::npos;
    })) << output;
    const size_t start = output.find("v=0");
    ASSERT_NE(start, std::string::npos) << output;
    const std::string offerText = output.substr(start, output.find("END-OFFER") - start);

    const auto ours = f.CreatePeer("ours", DtlsTestIdentities::First());
    ASSERT_TRUE(ours->Built());
    const auto media = f.LocalStream(kAiortcOffersMediaBothWaysAudioSsrc, kAiortcOffersMediaBothWaysVideoSsrc);
    ASSERT_EQ(media.origins.size(), 2u);
    // Receiver reports of aiortc about each of our sources, as our origins see them.
    std::atomic<int> receiverReports[2] = {{0}, {0}};
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    for (size_t index = 0; index < media.origins.size(); ++index) {
        registrations.push_back(media.origins[index]->RegisterReceiverReportHandler(
            [&receiverReports, index](const protocol::rtcp::ReceiverReport&) {
                ++receiverReports[index];
                return true;
            }));
    }
    ours->connection->AddStream(media.stream);

    const auto offer = std::make_shared<RtcSessionDescription>();
    offer->type = RtcSdpType::kOffer;
    offer->sdp = f.sdp.Read(offerText);
    ASSERT_NE(offer->sdp, nullptr) << offerText;
    ASSERT_TRUE(ours->SetRemoteDescription(offer, &error)) << error << "\n" << offerText;
    const auto answer = ours->CreateAnswer(&error);
    ASSERT_NE(answer, nullptr) << error;
    ASSERT_TRUE(ours->SetLocalDescription(answer, &error)) << error;
    // aiortc's tracks are subscribed to before it has the answer, so no packet comes first.
    std::map<protocol::sdp::SdpMediaValueType, std::unique_ptr<ReceivedRtp>> received;
    for (const auto& stream : ours->AddedStreams()) {
        for (const auto& track : stream->GetTracks()) {
            received[track->GetKind()] = std::make_unique<ReceivedRtp>(track->GetIStream());
        }
    }
    ASSERT_EQ(received.size(), 2u) << "a remote audio and a remote video track";
    const auto answerText = f.sdp.Write(*answer->sdp).value_or("");
    peer.WriteInput(answerText + "\nEND-ANSWER\n");
    ASSERT_TRUE(ours->WaitForReadyToReceiveRtp() && ours->WaitForReadyToSendRtp()) << peer.ReadOutput();
    // Our media starts once both of aiortc's receivers are set up, so that none of it is dropped there.
    ASSERT_TRUE(ReadUntil(peer, &output, [](const std::string& text) {
        return text.find("RECEIVING audio") != std::string::npos && text.find("RECEIVING video") != std::string::npos;
    })) << output;

    // 20 s of our media: the opus second over and over, VP8 key-frame starts beside it, and a sender
    // report of each origin every second, as the application asks for them.
    const auto began = std::chrono::steady_clock::now();
    const auto frames = static_cast<uint16_t>(kSession / kFrameInterval);
    for (uint16_t index = 0; index < frames; ++index) {
        media.origins[0]->PublishRtpMessage(LoopbackConnectionFixture::RtpPayload(
            kAiortcOffersMediaBothWaysAudioSsrc, 111, index, 960u * index, opus[index % opus.size()]));
        media.origins[1]->PublishRtpMessage(
            LoopbackConnectionFixture::RtpPayload(kAiortcOffersMediaBothWaysVideoSsrc, 96, index, 1800u * index,
                                                  {0x10, 0x00, 0x9d, 0x01, 0x2a, 0x10, 0x00, 0x10, 0x00}));
        if (index % 50 == 49) {
            const uint32_t ssrcs[] = {kAiortcOffersMediaBothWaysAudioSsrc, kAiortcOffersMediaBothWaysVideoSsrc};
            for (size_t origin = 0; origin < media.origins.size(); ++origin) {
                protocol::rtcp::parsing::RtcpSenderReportPacketContent report;
                report.senderSsrc.ssrcIdentifier = ssrcs[origin];
                media.origins[origin]->PublishSenderReport(
                    std::make_shared<protocol::rtcp::parsing::RtcpSenderReportPacket>(std::move(report)));
            }
        }
        std::this_thread::sleep_until(began + (index + 1) * kFrameInterval);
    }
    peer.WriteInput("STOP\n");
    ASSERT_TRUE(ReadUntil(peer, &output, [](const std::string& text) {
        return text.find("END-SENT") != std::string::npos;
    })) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);

    // Every packet aiortc sent reached our remote tracks; none was lost on loopback.
    const auto sent = Lines(output, "SENT");
    ASSERT_EQ(sent.size(), 2u) << output;
    for (const auto& line : sent) {
        const auto kind =
            line[1] == "audio" ? protocol::sdp::SdpMediaValueType::kAudio : protocol::sdp::SdpMediaValueType::kVideo;
        const auto count = static_cast<size_t>(std::atoll(line[3].c_str()));
        EXPECT_GT(count, 500u) << line[1];
        EXPECT_TRUE(received[kind]->WaitForCount(count, 3s)) << line[1];
        EXPECT_EQ(received[kind]->SequenceNumbers().size(), count) << line[1];
    }
    // Every packet of ours reached aiortc's receivers, and aiortc made sound of our opus.
    size_t audio = 0;
    size_t video = 0;
    for (const auto& line : Lines(output, "RTP")) {
        audio +=
            line[1] == "audio" && line[2] == std::to_string(kAiortcOffersMediaBothWaysAudioSsrc) && line[3] == "111";
        video +=
            line[1] == "video" && line[2] == std::to_string(kAiortcOffersMediaBothWaysVideoSsrc) && line[3] == "96";
    }
    EXPECT_EQ(audio, frames);
    EXPECT_EQ(video, frames);
    size_t sounding = 0;
    for (const auto& line : Lines(output, "FRAME")) {
        sounding += line[2] == "1";
    }
    EXPECT_GT(sounding, frames * 9u / 10u) << "audio frames aiortc decoded with sound";

    // Reports for every source each way, at the RTCP interval (aiortc's: 0.5 to 1.5 s; ours: answering
    // each of its sender reports, and one sender report a second of each origin).
    const auto stopped = Lines(output, "STOPPED");
    ASSERT_EQ(stopped.size(), 1u) << output;
    const double sessionEnd = std::atof(stopped.front()[1].c_str());
    const auto reportsIn = Lines(output, "RR-IN");
    for (const auto& sender : Lines(output, "SENDER")) {
        const auto times = TimesOf(reportsIn, 3, sender[2]);
        EXPECT_GE(times.size(), 10u) << "our receiver reports about aiortc's " << sender[1] << " sender";
        EXPECT_LT(LongestGap(times, sessionEnd), 4.0) << sender[1] << "\n" << output;
    }
    const auto reportsOut = Lines(output, "RR-OUT");
    const auto senderReports = Lines(output, "SR-IN");
    for (const uint32_t ssrc : {kAiortcOffersMediaBothWaysAudioSsrc, kAiortcOffersMediaBothWaysVideoSsrc}) {
        EXPECT_GE(TimesOf(reportsOut, 2, std::to_string(ssrc)).size(), 10u) << "aiortc's receiver reports on " << ssrc;
        EXPECT_GE(TimesOf(senderReports, 2, std::to_string(ssrc)).size(), 10u) << "our sender reports of " << ssrc;
    }
    EXPECT_GE(receiverReports[0].load(), 10) << "aiortc's receiver reports reaching our audio origin";
    EXPECT_GE(receiverReports[1].load(), 10) << "aiortc's receiver reports reaching our video origin";

    peer.WriteInput("DONE\n");
    peer.Wait(10s);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
