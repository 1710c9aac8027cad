// ICE gathering with a STUN and a TURN server on loopback: from the local description handed to the
// agent to gathering complete (host, server-reflexive and relayed candidates), against aioice's own
// gathering from the same coturn in the same run. Both gather on 127.0.0.1 only. Our clock and timers
// follow real time, as in the coturn tests; aioice times each gathering itself, so its interpreter's
// start is not counted. ratio = aioice's median / ours (above 1: ours is faster). Allocations are not
// counted: gathering is no per-packet path, and the busy loop below allocates on every turn.
#include "IcePeerTestSupport.h"

#include "CommonTest/ExternalProcess.h"
#include "ProtocolTest/LoopbackUdpServer.h"
#include "ProtocolTest/Stun/CoturnServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

constexpr int kGatherings = 20;

// aioice gathering `runs` times from the server; prints the candidate types of the last gathering and
// every gathering's time in seconds.
constexpr char kAioiceGathering[] = R"PY(
import asyncio, sys, time
import aioice
import aioice.ice

port, user, password, runs = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: ["127.0.0.1"]

async def main():
    times = []
    types = []
    for _ in range(runs):
        connection = aioice.Connection(ice_controlling=True, components=1, use_ipv6=False,
                                       stun_server=("127.0.0.1", port), turn_server=("127.0.0.1", port),
                                       turn_username=user, turn_password=password)
        start = time.perf_counter()
        await connection.gather_candidates()
        times.append(time.perf_counter() - start)
        types = sorted(candidate.type for candidate in connection.local_candidates)
        await connection.close()
    print("TYPES", *types)
    print("TIMES", *("%.9f" % value for value in times))

asyncio.run(main())
)PY";

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// aioice's gathering times in seconds; empty (with the reason in `error`) when it failed.
std::vector<double> AioiceGatheringTimes(uint16_t port, std::string* error) {
    const auto result = tavrin::test::ExternalProcess::Run(
        {"/usr/bin/python3", "-c", kAioiceGathering, std::to_string(port), protocol::stun::test::CoturnServer::kUser,
         protocol::stun::test::CoturnServer::kPassword, std::to_string(kGatherings)},
        "", std::chrono::seconds(120));
    std::istringstream lines(result.output);
    std::string line;
    std::vector<double> times;
    bool allTypes = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "TYPES") {
            allTypes = line == "TYPES host relay srflx";
        } else if (word == "TIMES") {
            for (double value = 0; words >> value;) {
                times.push_back(value);
            }
        }
    }
    if (result.exitCode != 0 || !allTypes || times.size() != static_cast<size_t>(kGatherings)) {
        *error = "aioice did not gather host, srflx and relay: " + result.output + result.errors;
        times.clear();
    }
    return times;
}

// The fixture's step as a busy event loop: posted work, then whatever is readable (without waiting; the
// fixture waits up to 5 ms before posted work runs), the work it posts, and the clock and timers moved
// on by the real time passed, so neither a reply nor a timer waits on the loop.
void Step(AgentOverSocket& f) {
    f.socket->RunPosted();
    f.socket->Poll(std::chrono::milliseconds(0));
    f.socket->RunPosted();
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - f.last);
    f.last = now;
    f.clock->Advance(elapsed);
    f.timers->AdvanceBy(elapsed);
}

bool HasType(const std::vector<std::string>& candidates, const std::string& type) {
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const std::string& line) { return line.find(" typ " + type) != std::string::npos; });
}

void BM_IceGatheringWithStunAndTurnOnLoopback(benchmark::State& state) {
    if (!protocol::stun::test::CoturnServer::IsInstalled()) {
        state.SkipWithError("coturn's turnserver is not installed");
        return;
    }
    protocol::stun::test::CoturnServer coturn;
    if (!coturn.WaitUntilReady()) {
        state.SkipWithError(("coturn did not start: " + coturn.Output()).c_str());
        return;
    }
    const std::string port = std::to_string(coturn.GetPort());
    RtcIceServer server;
    server.urls = {"stun:127.0.0.1:" + port, "turn:127.0.0.1:" + port};
    server.username = protocol::stun::test::CoturnServer::kUser;
    server.credential = protocol::stun::test::CoturnServer::kPassword;
    protocol::dtls::test::LoopbackUdpServer loopback;

    std::vector<double> ours;
    for (auto _ : state) {
        AgentOverSocket f({"127.0.0.1"}, {server}, loopback.GetServer());
        f.stack.StartPinging();
        // The fixture's clock starts now, not when it was made.
        Step(f);
        const auto start = std::chrono::steady_clock::now();
        const bool provided = f.agent->TryProvideMediaAndSocketsCollection(nullptr, f.collection);
        const auto deadline = start + 10s;
        while (provided && f.agent->GetIceGatheringState() != RtcIceGatheringStateType::kComplete &&
               std::chrono::steady_clock::now() < deadline) {
            Step(f);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        const auto candidates = f.Candidates();
        if (!provided || f.agent->GetIceGatheringState() != RtcIceGatheringStateType::kComplete ||
            !HasType(candidates, "host") || !HasType(candidates, "srflx") || !HasType(candidates, "relay")) {
            state.SkipWithError(("gathering did not complete with host, srflx and relay: " + coturn.Output()).c_str());
            return;
        }
        state.SetIterationTime(elapsed.count());
        ours.push_back(elapsed.count());
    }

    std::string error;
    const std::vector<double> theirs = AioiceGatheringTimes(coturn.GetPort(), &error);
    if (theirs.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double oursMedian = Median(ours);
    const double theirsMedian = Median(theirs);
    state.counters["ours_median_ms"] = oursMedian * 1e3;
    state.counters["aioice_median_ms"] = theirsMedian * 1e3;
    state.counters["ratio"] = oursMedian > 0 ? theirsMedian / oursMedian : 0;
}

BENCHMARK(BM_IceGatheringWithStunAndTurnOnLoopback)
    ->Iterations(kGatherings)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
