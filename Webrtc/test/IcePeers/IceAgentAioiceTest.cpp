/*
 * Runs an ICE exchange over UDP between an IceAgent and the Python library aioice, started as a
 * child process. The agent raises its host candidate, which goes to the script as an argument; the
 * script prints what it parsed, its own credentials and its candidate. The loop reads that output,
 * feeds the candidate to AddIceCandidate and starts the checks in IceTestAgent. Both share one
 * StunConnectionCollection, through which the outcome reaches the agent's connection state. On our
 * side the loop polls the socket and moves the clock and timers by hand.
 */
#include "IcePeerTestSupport.h"

#include "Common/Network/Endpoint.h"
#include "Protocol/Sdp/SdpCandidateAttributeValue.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "WebrtcTest/PollingUdpSocket.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>

#include <chrono>
#include <sstream>
#include <string>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;

// aioice on the given address. It parses our candidate line with its own SDP code and prints what it
// read, prints its credentials and its candidate line, checks the pair and prints the outcome.
constexpr char kPeer[] = R"PY(
import asyncio, sys
import aioice
import aioice.ice

address, ufrag, password, ours = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
aioice.ice.get_host_addresses = lambda use_ipv4, use_ipv6: [address]

async def main():
    remote = aioice.Candidate.from_sdp(ours[len("candidate:"):])
    print("PARSED", remote.foundation, remote.component, remote.transport, remote.priority, remote.host,
          remote.port, remote.type, flush=True)
    connection = aioice.Connection(ice_controlling=True, components=1, use_ipv6=False)
    await connection.gather_candidates()
    local = connection.local_candidates[0]
    print("LOCAL", connection.local_username, connection.local_password, "candidate:" + local.to_sdp(), flush=True)
    connection.remote_username = ufrag
    connection.remote_password = password
    await connection.add_remote_candidate(remote)
    await connection.add_remote_candidate(None)
    try:
        await asyncio.wait_for(connection.connect(), 10)
        print("CONNECTED", flush=True)
    except Exception as error:
        print("FAILED", repr(error), flush=True)
    await asyncio.sleep(1)
    await connection.close()

asyncio.run(main())
)PY";

constexpr char kUfrag[] = "TavrinIceUfrag16";
// ICE asks for at least 22 password characters and this has exactly 22, so it must not be
// shortened. The stack and the script have to get the same pair.
constexpr char kPassword[] = "TavrinIcePassword22chr";

class IceAgentAioiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe does the import the script depends on, so a missing module shows up here and
        // not later as a missing CONNECTED.
        const auto probe = tavrin::test::ExternalProcess::Run({"/usr/bin/python3", "-c", "import aioice"});
        if (probe.exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-aioice is not installed: " + probe.errors);
        }
        address_ = NonLoopbackAddress();
        if (address_.empty()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("the host has no IPv4 address besides loopback");
        }
    }
    // Shared by the socket, the agent's address list and aioice, so both ends run on this host.
    std::string address_;
};

// Our host candidate, read by aioice's own parser, is the one it checks; aioice's candidate, read by the
// agent, becomes our remote candidate; the checks complete and the agent reports kCompleted.
TEST_F(IceAgentAioiceTest, CandidatesCrossBothParsersAndTheAgentCompletes) {
    const auto socket = std::make_shared<PollingUdpSocket>(address_);
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    protocol::stun::test::IceTestAgent stack(socket, clock, timers, kUfrag, kPassword);
    protocol::sdp::test::SdpCodecTestSupport sdp;
    const auto description = sdp.Read(
        "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n"
        "m=audio 9 UDP/TLS/RTP/SAVPF 111\nc=IN IP4 0.0.0.0\na=mid:a\n");
    ASSERT_NE(description, nullptr);
    protocol::sdp::SdpMediaAndSocketsCollection collection;
    auto container = std::make_shared<protocol::sdp::SdpMediaContainer>();
    container->media = description->GetSdpMedias().at(0);
    collection.mediaAndSockets.push_back({container, {socket}});
    collection.containersBySocket[socket].push_back(container);

    IceAgent::Dependencies d;
    // Loopback and IPv6 are offered as well, to show that just the address the socket is bound to
    // becomes a candidate.
    d.localAddresses = {Address("127.0.0.1"), Address(address_), Address("::1")};
    d.lineCodecs = sdp.factory.GetLineValueCodecFactory();
    d.builderUtilities = sdp.objects.utilities;
    d.eventHandlerFactory = stack.threading.eventHandlerFactory;
    // Using the stack's own collection is what lets the agent see the checks that the stack
    // carries out.
    d.stunConnectionCollection = stack.collection;
    d.logger = stack.logger;
    const auto agent = IceAgent::CreateIceAgent(std::move(d));
    std::vector<std::shared_ptr<RtcIceCandidate>> ours;
    // The handler is registered before the sockets are provided, because host candidates are
    // raised within that call.
    const auto registration = agent->RegisterOnIceCandidateHandler(
        [&ours](const std::shared_ptr<RtcPeerConnectionIceEvent>& event, const std::shared_ptr<IIceAgent>&) {
            ours.push_back(event->GetCandidate());
            return true;
        });
    agent->TryProvideMediaAndSocketsCollection(nullptr, collection);
    // The socket is bound to one address: one candidate, on it.
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0]->sdpMid, boost::optional<std::string>("a"));

    // With -c, Python sets sys.argv[0] to "-c", so the address is argv[1] and the candidate line
    // argv[4]; the order here must match the script.
    tavrin::test::ExternalProcess peer(
        {"/usr/bin/python3", "-c", kPeer, address_, kUfrag, kPassword, ours[0]->candidate});
    std::string output;
    bool started = false;
    const auto deadline = std::chrono::steady_clock::now() + 15s;
    auto last = std::chrono::steady_clock::now();
    // The two sides finish at different moments, so the loop goes on until the script has printed
    // CONNECTED and the agent is in kCompleted, or until a failure or the deadline ends it.
    while (std::chrono::steady_clock::now() < deadline && output.find("FAILED") == std::string::npos &&
           !(output.find("CONNECTED") != std::string::npos &&
             agent->GetIceConnectionState() == RtcIceConnectionStateType::kCompleted)) {
        socket->Poll(5ms);
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - last);
        last = now;
        // The clock and the timers move by the same slice of real time, so time stamps and timer
        // expiry stay in step.
        clock->Advance(elapsed);
        timers->AdvanceBy(elapsed);
        // The text is replaced, not appended, so the searches here and after the loop rely on
        // ReadOutput returning everything printed so far.
        output = peer.ReadOutput();
        const size_t local = output.find("LOCAL ");
        // The line may arrive in pieces, so it is used once its newline is there; otherwise a
        // cut-off candidate could be parsed. The started flag keeps this to one pass.
        if (!started && local != std::string::npos && output.find('\n', local) != std::string::npos) {
            // The 6 skips "LOCAL " with its blank.
            std::istringstream line(output.substr(local + 6));
            std::string ufrag;
            std::string password;
            std::string candidate;
            line >> ufrag >> password;
            // The candidate contains blanks itself, so the rest of the line is taken whole, after
            // std::ws has dropped the separating blank.
            std::getline(line >> std::ws, candidate);
            std::shared_ptr<protocol::sdp::SdpCandidateAttributeValue> parsed;
            ASSERT_TRUE(agent->AddIceCandidate(std::make_shared<RtcIceCandidate>(candidate, boost::none, 0), &parsed))
                << candidate;
            const auto& content = parsed->GetContent();
            EXPECT_EQ(content.ConnectionAddress, address_);
            // Connectivity checks are authenticated with the remote password, so the credentials
            // are set before pinging starts.
            stack.SetRemoteCredentials(ufrag, password);
            stack.AddRemoteCandidate(std::make_shared<network::Endpoint>(boost::asio::ip::udp::endpoint(
                boost::asio::ip::make_address(content.ConnectionAddress), content.Port.GetValue())));
            stack.StartPinging();
            started = true;
        }
    }
    std::ostringstream expected;
    // This rebuilds the PARSED line in the order the script prints its fields, which proves that
    // aioice read the same foundation, priority, address and port that the agent wrote.
    expected << "PARSED "
             << IceAgent::CalculateFoundation(protocol::sdp::SdpCandidateAttributeCandidateType::kHost,
                                              *Address(address_), nullptr, network::ProtocolType::kUdp)
             << " 1 udp 2130379007 " << address_ << " " << socket->GetPort() << " host";
    EXPECT_NE(output.find(expected.str()), std::string::npos) << output;
    ASSERT_NE(output.find("CONNECTED"), std::string::npos) << output;
    EXPECT_EQ(agent->GetIceConnectionState(), RtcIceConnectionStateType::kCompleted);
    // After connecting, the script sleeps for a second and then closes. Polling goes on meanwhile
    // so that its late packets are still handled, for at most 5 seconds past the deadline.
    while (peer.Wait(0ms) == -1 && std::chrono::steady_clock::now() < deadline + 5s) {
        socket->Poll(5ms);
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
