/*
 * Asks one factory, holding a single set of collaborators, for two connections with different ids
 * and separate agents. Session descriptions are then fed in: the first connection gets a local
 * offer and a remote answer whose directions clash, the second an offer whose payload format has
 * no rtpmap line. The two refusal messages show that evaluating and verifying happen inside the
 * connections themselves. Both are cleaned up at the end.
 */
#include "PeerConnectionTestSupport.h"

#include "Webrtc/RtcPeerConnectionFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// The factory's connections are complete connection objects over the factory's collaborators: each
// verifies and evaluates its own descriptions.
TEST(RtcPeerConnectionFactoryTest, CreatesWorkingConnectionsFromItsCollaborators) {
    PeerConnectionServices s;
    const auto factory = std::make_shared<RtcPeerConnectionFactory>(
        s.candidates, s.decorators, s.sdpBuilders, s.builders, s.effectiveStreams,
        s.sdpFixture.objects.sdpBuilderFactory, s.master, s.mediaStreams, s.shared.threading.dispatcherFactory,
        s.observables, s.shared.threading.futureFactory, s.clock, s.streams.eventHandlerFactory,
        s.streams.disposableFactory);
    std::vector<std::shared_ptr<IRtcPeerConnection>> connections;
    for (const std::uint64_t id : {11u, 12u}) {
        auto agent = std::make_shared<FakeIceAgent>(s.streams.eventHandlerFactory);
        // The agent can get a pointer to itself only now, because no shared_ptr owns it until
        // make_shared has returned.
        agent->self = agent;
        std::shared_ptr<IRtcPeerConnection> connection;
        // A marker value, so that a successful call which cleared or rewrote the caller's error
        // string would be noticed.
        std::string error = "untouched";
        ASSERT_TRUE(factory->TryCreatePeerConnection(
            boost::none, id, nullptr, nullptr, nullptr, s.registry,
            std::make_shared<const statistics::TimeSeriesBuilderFactory>(s.clock, s.registry, "f" + std::to_string(id)),
            nullptr, s.managers, agent, boost::none, boost::none, 3, s.shared.proxy, s.logger, nullptr, &connection,
            &error));
        EXPECT_EQ(error, "untouched");
        ASSERT_NE(connection, nullptr);
        std::ostringstream printed;
        connection->Print(&printed);
        EXPECT_EQ(printed.str(), "RtcPeerConnection[id=" + std::to_string(id) + "]");
        EXPECT_EQ(connection->GetDispatcherTag(), 3u);
        connections.push_back(connection);
    }

    // The evaluator each connection was given refuses a mismatched pair; the verifier a broken one.
    const std::string session = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n";
    const std::string audio = "m=audio 9 RTP/AVPF 111\na=rtpmap:111 opus/48000/2\na=ssrc:1 cname:c\n";
    Outcome local;
    // Both sides say sendonly, so nobody would receive. Each text is valid on its own; the clash
    // shows only when the pair is compared.
    connections[0]->SetLocalDescription(s.Description(RtcSdpType::kOffer, session + audio + "a=sendonly\n"),
                                        local.OnSuccess(), local.OnError());
    ASSERT_EQ(local.successes, 1) << local.Message();
    Outcome remote;
    connections[0]->SetRemoteDescription(s.Description(RtcSdpType::kAnswer, session + audio + "a=sendonly\n"),
                                         remote.OnSuccess(), remote.OnError());
    EXPECT_EQ(remote.Message(), "Failed to evaluate both offer and answer SDPs");
    Outcome broken;
    connections[1]->SetRemoteDescription(
        s.Description(RtcSdpType::kOffer, session + "m=audio 9 RTP/AVPF 111\na=sendonly\n"), broken.OnSuccess(),
        broken.OnError());
    // Searching with rfind from position 0 can match only at the start, so this is a prefix test
    // that leaves the bracketed detail open.
    EXPECT_EQ(broken.Message().rfind("SDP verification failed: [", 0), 0u) << broken.Message();
    for (const auto& connection : connections) {
        connection->Cleanup();
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
