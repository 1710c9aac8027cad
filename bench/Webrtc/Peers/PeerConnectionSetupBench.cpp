// A connection's set-up as an answerer: aiortc offers opus and VP8 from live tracks over 127.0.0.1 and
// sends media; each run is timed from our SetRemoteDescription to the first decrypted RTP packet at our
// remote stream, split where the connection shows its progress:
//   answer   SetRemoteDescription and CreateAnswer
//   sockets  SetLocalDescription: the ICE agent takes the shared socket, the streams are built
//   ice      the answer handed to aiortc (and its setRemoteDescription) to ICE connected
//   dtls     ICE connected to ready to receive RTP (the handshake done, the SRTP keys set)
//   first    ready to the first RTP packet out of a remote track's subscription
// In the same run aiortc times the same steps between two of its own connections in one process (its
// answerer's setRemoteDescription to the first RTP packet its SRTP let through), with its ICE and DTLS
// transport states in place of our events. Counters: p50 and p95 of each step and of the whole, in ms.
// Building the connection and closing it are not timed. Allocations are not counted: no per-packet path.
#include "LoopbackConnectionFixture.h"

#include "CommonTest/ExternalProcess.h"
#include "ProtocolTest/DtlsTestIdentities.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 50;
constexpr std::array<const char*, 6> kSteps = {"answer", "sockets", "ice", "dtls", "first", "total"};
using Steps = std::array<double, kSteps.size()>;  // seconds

// For each of `runs` connections: offers, prints the offer, reads our answer, and keeps sending until
// told NEXT. Then times `runs` set-ups between two connections of its own and prints each one's steps
// in seconds.
constexpr char kAiortc[] = R"PY(
import asyncio, struct, sys, time
import aioice.ice
aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: ["127.0.0.1"]
from aiortc import RTCPeerConnection, RTCRtpSender, RTCSessionDescription
from aiortc.mediastreams import AudioStreamTrack, VideoStreamTrack
from aiortc.rtcdtlstransport import RTCDtlsTransport
from aiortc.rtcrtpreceiver import RTCRtpReceiver

runs = int(sys.argv[1])

first_rtp = None
handle_rtp = RTCRtpReceiver._handle_rtp_packet
async def noting_rtp(self, packet, arrival_time_ms):
    if first_rtp is not None and not first_rtp.done():
        first_rtp.set_result(time.perf_counter())
    await handle_rtp(self, packet, arrival_time_ms)
RTCRtpReceiver._handle_rtp_packet = noting_rtp

# A packet that comes before the receiving connection set up its header extensions fails to parse
# with an error that ends its DTLS transport's receiving; it is dropped, as one that fails otherwise.
handle_rtp_data = RTCDtlsTransport._handle_rtp_data
async def dropping_rtp_data(self, data, arrival_time_ms):
    try:
        await handle_rtp_data(self, data, arrival_time_ms)
    except struct.error:
        pass
RTCDtlsTransport._handle_rtp_data = dropping_rtp_data

def offerer():
    pc = RTCPeerConnection()
    for track, mime in ((AudioStreamTrack(), "audio/opus"), (VideoStreamTrack(), "video/VP8")):
        transceiver = pc.addTransceiver(track, direction="sendonly")
        transceiver.setCodecPreferences(
            [c for c in RTCRtpSender.getCapabilities(track.kind).codecs if c.mimeType == mime])
    return pc

async def read_until(marker):
    lines = []
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line or line.strip() == marker:
            return lines
        lines.append(line.rstrip("\r\n"))

async def ours():
    for _ in range(runs):
        pc = offerer()
        await pc.setLocalDescription(await pc.createOffer())
        print(pc.localDescription.sdp, flush=True)
        print("END-OFFER", flush=True)
        lines = await read_until("END-ANSWER")
        if not lines:
            return False
        await pc.setRemoteDescription(RTCSessionDescription(sdp="\r\n".join(lines) + "\r\n", type="answer"))
        await read_until("NEXT")
        await pc.close()
    return True

async def theirs():
    global first_rtp
    for _ in range(runs):
        sender, receiver = offerer(), RTCPeerConnection()
        marks = {}
        def on_ice():
            if receiver.iceConnectionState in ("connected", "completed"):
                marks.setdefault("ice", time.perf_counter())
        def on_connection():
            if receiver.connectionState == "connected":
                marks.setdefault("dtls", time.perf_counter())
        receiver.on("iceconnectionstatechange", on_ice)
        receiver.on("connectionstatechange", on_connection)
        first_rtp = asyncio.get_running_loop().create_future()
        await sender.setLocalDescription(await sender.createOffer())
        start = time.perf_counter()
        await receiver.setRemoteDescription(sender.localDescription)
        answer = await receiver.createAnswer()
        answered = time.perf_counter()
        await receiver.setLocalDescription(answer)
        described = time.perf_counter()
        await sender.setRemoteDescription(receiver.localDescription)
        first = await asyncio.wait_for(first_rtp, 10)
        ice = marks.get("ice", first)
        dtls = max(ice, marks.get("dtls", first))
        print("THEIRS %.9f %.9f %.9f %.9f %.9f %.9f" % (
            answered - start, described - answered, ice - described, dtls - ice, max(first, dtls) - dtls,
            first - start), flush=True)
        await sender.close()
        await receiver.close()
    print("END-THEIRS", flush=True)

async def main():
    if await ours():
        await theirs()

asyncio.run(main())
)PY";

// The steady clock's time of the first call to Set, or zero.
class Mark {
public:
    void Set() {
        int64_t expected = 0;
        at_.compare_exchange_strong(expected, Clock::now().time_since_epoch().count());
    }
    bool IsSet() const { return at_.load() != 0; }
    Clock::time_point Get() const { return Clock::time_point(Clock::duration(at_.load())); }

private:
    std::atomic<int64_t> at_{0};
};

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The value at or below which `share` of the values lie (nearest rank).
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<size_t>(std::ceil(share * static_cast<double>(values.size())));
    return values[std::max<size_t>(rank, 1) - 1];
}

// aiortc's output past `*read` up to the marker line, and `*read` moved past that line; empty (with
// `*found` false) when the marker did not come in time.
std::string ReadSection(tavrin::test::ExternalProcess& peer, size_t* read, const std::string& marker,
                        std::chrono::milliseconds timeout, bool* found) {
    const auto deadline = Clock::now() + timeout;
    std::string output;
    for (;;) {
        output = peer.ReadOutput();
        const size_t at = output.find(marker + "\n", *read);
        if (at != std::string::npos) {
            std::string section = output.substr(*read, at - *read);
            *read = at + marker.size() + 1;
            *found = true;
            return section;
        }
        if (Clock::now() >= deadline) {
            *found = false;
            return output.substr(std::min(*read, output.size()));
        }
        std::this_thread::sleep_for(1ms);
    }
}

// One set-up of ours against the offer aiortc printed; false with the reason in `error`.
bool TimeOneSetUp(LoopbackConnectionFixture& f, tavrin::test::ExternalProcess& peer, size_t* read, Steps* steps,
                  std::string* error) {
    bool found = false;
    const std::string offerText = ReadSection(peer, read, "END-OFFER", 20s, &found);
    if (!found) {
        *error = "aiortc made no offer: " + offerText;
        return false;
    }
    const auto offer = std::make_shared<RtcSessionDescription>();
    offer->type = RtcSdpType::kOffer;
    offer->sdp = f.sdp.Read(offerText);
    if (offer->sdp == nullptr) {
        *error = "aiortc's offer was not read:\n" + offerText;
        return false;
    }

    Mark iceConnected;
    Mark readyToReceive;
    Mark firstRtp;
    std::mutex mutex;
    std::condition_variable arrived;
    const auto ours = f.CreatePeer("ours", protocol::dtls::test::DtlsTestIdentities::First());
    if (!ours->Built()) {
        *error = "the connection was not built";
        return false;
    }
    std::vector<std::shared_ptr<IStreamSubscription>> subscriptions;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    registrations.push_back(ours->connection->RegisterOnIceConnectionStateChangeHandler(
        [&iceConnected](const std::shared_ptr<IRtcPeerConnection>& source) {
            const auto state = source->GetIceConnectionState();
            if (state == RtcIceConnectionStateType::kConnected || state == RtcIceConnectionStateType::kCompleted) {
                iceConnected.Set();
            }
            return true;
        }));
    registrations.push_back(ours->connection->RegisterReadyToReceiveRtpPacketsEventHandler([&readyToReceive] {
        readyToReceive.Set();
        return true;
    }));

    const auto start = Clock::now();
    if (!ours->SetRemoteDescription(offer, error)) {
        *error = "SetRemoteDescription: " + *error + "\n" + offerText;
        return false;
    }
    const auto answer = ours->CreateAnswer(error);
    if (answer == nullptr) {
        *error = "CreateAnswer: " + *error;
        return false;
    }
    const auto answered = Clock::now();
    if (!ours->SetLocalDescription(answer, error)) {
        *error = "SetLocalDescription: " + *error;
        return false;
    }
    const auto described = Clock::now();
    // The remote stream exists once both descriptions are set; its tracks are subscribed to before
    // aiortc has the answer, so no packet comes first.
    for (const auto& stream : ours->AddedStreams()) {
        for (const auto& track : stream->GetTracks()) {
            subscriptions.push_back(
                track->GetIStream()->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none));
            registrations.push_back(subscriptions.back()->RegisterRtpMessageHandler(
                [&](const std::shared_ptr<pipeline::Payload>&) {
                    if (!firstRtp.IsSet()) {
                        firstRtp.Set();
                        std::lock_guard<std::mutex> lock(mutex);
                        arrived.notify_all();
                    }
                    return true;
                },
                "PeerConnectionSetupBench"));
        }
    }
    if (subscriptions.empty()) {
        *error = "no remote track after both descriptions";
        return false;
    }
    peer.WriteInput(f.sdp.Write(*answer->sdp).value_or("") + "\nEND-ANSWER\n");
    {
        std::unique_lock<std::mutex> lock(mutex);
        arrived.wait_for(lock, 10s, [&] { return firstRtp.IsSet(); });
    }
    registrations.clear();
    peer.WriteInput("NEXT\n");
    if (!firstRtp.IsSet() || !iceConnected.IsSet() || !readyToReceive.IsSet()) {
        *error = std::string("no ") +
                 (!iceConnected.IsSet()     ? "ICE connection"
                  : !readyToReceive.IsSet() ? "SRTP keys"
                                            : "RTP") +
                 " within 10 s: " + peer.ReadOutput().substr(*read);
        return false;
    }
    // Events of different threads may come out of order; each step then counts from the later one.
    const auto ice = std::max(described, iceConnected.Get());
    const auto dtls = std::max(ice, readyToReceive.Get());
    const auto first = std::max(dtls, firstRtp.Get());
    *steps = {Seconds(start, answered), Seconds(answered, described), Seconds(described, ice),
              Seconds(ice, dtls),       Seconds(dtls, first),         Seconds(start, first)};
    return true;
}

// The steps of aiortc's own set-ups that it printed after ours; empty with the reason in `error`.
std::vector<Steps> AiortcSetUps(tavrin::test::ExternalProcess& peer, size_t* read, std::string* error) {
    bool found = false;
    const std::string output = ReadSection(peer, read, "END-THEIRS", 300s, &found);
    std::vector<Steps> setUps;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        Steps steps{};
        if (words >> word && word == "THEIRS" &&
            std::all_of(steps.begin(), steps.end(), [&words](double& value) { return !!(words >> value); })) {
            setUps.push_back(steps);
        }
    }
    if (!found || setUps.size() != static_cast<size_t>(kRuns)) {
        *error = "aiortc did not time its own set-ups: " + output;
        setUps.clear();
    }
    return setUps;
}

void Report(benchmark::State& state, const std::string& who, const std::vector<Steps>& setUps) {
    for (size_t step = 0; step < kSteps.size(); ++step) {
        std::vector<double> values;
        for (const auto& steps : setUps) {
            values.push_back(steps[step]);
        }
        state.counters[who + "_" + kSteps[step] + "_p50_ms"] = Percentile(values, 0.5) * 1e3;
        state.counters[who + "_" + kSteps[step] + "_p95_ms"] = Percentile(values, 0.95) * 1e3;
    }
}

void BM_PeerConnectionSetUpAsAiortcsAnswerer(benchmark::State& state) {
    const auto probe = tavrin::test::ExternalProcess::Run({"/usr/bin/python3", "-c", "import aiortc"});
    if (probe.exitCode != 0) {
        state.SkipWithError(("python3-aiortc is not installed: " + probe.errors).c_str());
        return;
    }
    LoopbackConnectionFixture f;
    tavrin::test::ExternalProcess peer({"/usr/bin/python3", "-c", kAiortc, std::to_string(kRuns)});
    size_t read = 0;
    std::vector<Steps> ours;
    for (auto _ : state) {
        Steps steps{};
        std::string error;
        if (!TimeOneSetUp(f, peer, &read, &steps, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(steps.back());
        ours.push_back(steps);
    }
    std::string error;
    const auto theirs = AiortcSetUps(peer, &read, &error);
    if (theirs.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    Report(state, "ours", ours);
    Report(state, "aiortc", theirs);
}

BENCHMARK(BM_PeerConnectionSetUpAsAiortcsAnswerer)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
