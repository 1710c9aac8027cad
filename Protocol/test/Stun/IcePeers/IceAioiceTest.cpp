/*
 * Runs our ICE agent against aioice in a Python child process over loopback, once with the peer
 * controlling and once with it controlled. The two sides exchange credentials and ports through
 * command line arguments and the child's printed lines, which stand in for signalling. A single
 * loop polls the socket, moves the manual clock and timers by the real time that has passed, and
 * reads the child's output until both sides have a result. Our socket has to exist before the
 * child starts, because its port is one of the arguments.
 */
#include "Common/Network/Endpoint.h"
#include "ProtocolTest/Stun/IceTestAgent.h"
#include "ProtocolTest/Stun/IceUdpTestSocket.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {
namespace test {
namespace {

using namespace std::chrono_literals;

// 16 characters here and 22 in the password below, which is the shortest password ICE allows. Both
// use only letters and digits, so they pass through the command line unchanged.
constexpr char kUfrag[] = "TavrinIceUfrag16";
constexpr char kPassword[] = "TavrinIcePassword22chr";

// aioice as the peer, on 127.0.0.1 (which its gathering skips unless told otherwise). It prints its
// credentials and port, checks our candidate, then prints its outcome and role and answers for a while.
constexpr char kPeer[] = R"PY(
import asyncio, sys
import aioice
import aioice.ice

aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: ["127.0.0.1"]
controlling = sys.argv[1] == "controlling"
port, ufrag, password = int(sys.argv[2]), sys.argv[3], sys.argv[4]

async def main():
    connection = aioice.Connection(ice_controlling=controlling, components=1, use_ipv6=False)
    await connection.gather_candidates()
    local = connection.local_candidates[0]
    print("LOCAL", connection.local_username, connection.local_password, local.port, flush=True)
    connection.remote_username = ufrag
    connection.remote_password = password
    await connection.add_remote_candidate(aioice.Candidate(
        foundation="1", component=1, transport="udp", priority=2130706431, host="127.0.0.1", port=port,
        type="host"))
    await connection.add_remote_candidate(None)
    try:
        await asyncio.wait_for(connection.connect(), 10)
        print("CONNECTED", "controlling" if connection.ice_controlling else "controlled", flush=True)
    except Exception as error:
        print("FAILED", repr(error), flush=True)
    await asyncio.sleep(2)
    await connection.close()

asyncio.run(main())
)PY";

// What one run yields. The flags come from the peer's printed lines and from our handshake
// handler, so the two views can be compared.
struct Outcome {
    bool peerConnected = false;
    bool peerControlling = false;
    bool weControlling = false;
    // Stays 0 when no connection was selected, which the test takes as a failure.
    std::chrono::microseconds setupTime{0};
    std::string output;
};

Outcome RunAgainstAioice(bool peerControlling) {
    Outcome outcome;
    const auto socket = std::make_shared<IceUdpTestSocket>();
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    IceTestAgent agent(socket, clock, timers, kUfrag, kPassword);
    // With -c, Python puts the script's own arguments at sys.argv[1] and up, so their order here
    // has to match the order in which the script reads them.
    tavrin::test::ExternalProcess peer({"/usr/bin/python3", "-c", kPeer, peerControlling ? "controlling" : "controlled",
                                        std::to_string(socket->GetPort()), kUfrag, kPassword});
    auto last = std::chrono::steady_clock::now();
    // Longer than the peer's own limit of 10 s for connecting, so that a failed attempt can still
    // print its FAILED line before the loop gives up.
    const auto deadline = last + 15s;
    // Carries real time over into the manual clock and timers. The agent's timers fire only
    // through this call, so a loop that left it out would stop the agent's pinging.
    const auto advance = [&]() {
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - last);
        last = now;
        // The clock moves before the timers, so that a handler fired by a timer already finds the
        // new time.
        clock->Advance(elapsed);
        timers->AdvanceBy(elapsed);
    };
    bool started = false;
    std::chrono::steady_clock::time_point descriptionTime;
    std::shared_ptr<StunConnection> active;
    while (std::chrono::steady_clock::now() < deadline) {
        // Waits up to 5 ms for a datagram, which also keeps the loop from spinning.
        socket->Poll(5ms);
        advance();
        outcome.output = peer.ReadOutput();
        const size_t local = outcome.output.find("LOCAL ");
        // Waits for the end of the line as well, because the output may arrive in pieces and a
        // port cut short would still parse as a number.
        if (!started && local != std::string::npos && outcome.output.find('\n', local) != std::string::npos) {
            // Skips the six characters of "LOCAL "; the three fields that follow are separated by
            // blanks.
            std::istringstream line(outcome.output.substr(local + 6));
            std::string ufrag;
            std::string password;
            uint16_t port = 0;
            line >> ufrag >> password >> port;
            // The remote description arrives: credentials and the one candidate.
            descriptionTime = std::chrono::steady_clock::now();
            // Credentials go in before the candidate and before pinging starts, since a check
            // cannot be addressed or signed without them.
            agent.SetRemoteCredentials(ufrag, password);
            agent.AddRemoteCandidate(std::make_shared<network::Endpoint>(
                boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port)));
            agent.StartPinging();
            started = true;
        }
        // Asked again on each pass until it succeeds once. The time is taken at that first
        // success, so it includes up to one poll of delay.
        if (started && active == nullptr && agent.provider->TrySetActiveStunConnection(&active)) {
            outcome.setupTime = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                                      descriptionTime);
        }
        if (outcome.output.find("CONNECTED") != std::string::npos ||
            outcome.output.find("FAILED") != std::string::npos) {
            // The peer's success alone is not enough, as our side may still be selecting. A
            // failure of the peer ends the wait at once.
            if (active != nullptr || outcome.output.find("FAILED") != std::string::npos) {
                break;
            }
        }
    }
    outcome.peerConnected = outcome.output.find("CONNECTED") != std::string::npos;
    // The controlled role prints "CONNECTED controlled", which does not contain this text.
    outcome.peerControlling = outcome.output.find("CONNECTED controlling") != std::string::npos;
    outcome.weControlling = agent.handshakeHandler->IsControlling();
    if (active == nullptr) {
        outcome.setupTime = std::chrono::microseconds(0);
    }
    // Keep answering until the peer is done.
    while (peer.Wait(0ms) == -1 && std::chrono::steady_clock::now() < deadline) {
        // Wait returns -1 as long as the child runs. It stays up for two seconds after its result
        // and may still send checks, which need answers from us.
        socket->Poll(5ms);
        advance();
    }
    // Read again after the loop, so that a failed assertion shows what the peer printed last. The
    // flags above keep their values.
    outcome.output = peer.ReadOutput();
    return outcome;
}

// The parameter is the peer's starting role: true for controlling.
class IceAioiceTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // Importing the module is the whole probe; a missing interpreter or a missing module both
        // lead to a skip, not a failure.
        const auto probe = tavrin::test::ExternalProcess::Run({"/usr/bin/python3", "-c", "import aioice"});
        if (probe.exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-aioice is not installed: " + probe.errors);
        }
    }
};

// Both sides complete their checks over loopback, with exactly one side controlling in the end.
TEST_P(IceAioiceTest, ChecksCompleteWithThePeerInEitherRole) {
    const bool peerControlling = GetParam();
    const Outcome outcome = RunAgainstAioice(peerControlling);
    ASSERT_TRUE(outcome.peerConnected) << outcome.output;
    EXPECT_GT(outcome.setupTime.count(), 0) << outcome.output;
    // The test gives our agent no role, so it may begin with the same one as the peer. The checks
    // have to settle that, and equal roles at the end mean they did not.
    EXPECT_NE(outcome.peerControlling, outcome.weControlling) << outcome.output;
    std::cout << "setup from remote description to selected pair (peer "
              << (peerControlling ? "controlling" : "controlled") << "): " << outcome.setupTime.count() << " us"
              << std::endl;
    // Puts the time into the test report, where runs can be compared; no upper limit is asserted.
    RecordProperty("setupMicroseconds", std::to_string(outcome.setupTime.count()));
}

INSTANTIATE_TEST_SUITE_P(Roles, IceAioiceTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // Turns the bare true and false into readable test names.
                             return info.param ? "PeerControlling" : "PeerControlled";
                         });

}  // namespace
}  // namespace test
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
