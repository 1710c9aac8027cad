// Two connections of ours that can reach each other only through coturn: neither description names a
// host address, and each side learns of the other only its relayed candidates. ICE, DTLS and SRTP run
// through the TURN allocations (over UDP, and over TCP to the server).
#include "LoopbackConnectionFixture.h"
#include "ReceivedRtp.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/HostCapability.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "ProtocolTest/Stun/CoturnServer.h"
#include "Webrtc/RtcConfiguration.h"
#include "Webrtc/RtcIceServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::dtls::test::DtlsTestIdentities;
using protocol::stun::test::CoturnServer;

constexpr uint32_t kRelayedConnectionsOffererAudio = 1111;
constexpr uint32_t kRelayedConnectionsAnswererAudio = 3333;

// The description as a trickling peer would signal it: no candidate line of type host, and the
// placeholder address and port of RFC 8840 in its m= and c= lines; read by the receiving context.
std::shared_ptr<RtcSessionDescription> WithoutHostAddresses(LoopbackConnectionFixture& f,
                                                            const RtcSessionDescription& description) {
    std::istringstream lines(f.sdp.Write(*description.sdp).value_or(""));
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.rfind("a=candidate:", 0) == 0 && line.find(" typ host") != std::string::npos) {
            continue;
        }
        line = std::regex_replace(line, std::regex("^(m=[a-z]+) [0-9]+ "), "$1 9 ");
        line = std::regex_replace(line, std::regex("^c=IN IP4 .*$"), "c=IN IP4 0.0.0.0");
        text += line + "\n";
    }
    auto stripped = std::make_shared<RtcSessionDescription>();
    stripped->type = description.type;
    stripped->sdp = f.sdp.Read(text);
    EXPECT_NE(stripped->sdp, nullptr) << text;
    return stripped;
}

std::vector<std::shared_ptr<RtcIceCandidate>> RelayedCandidates(const LoopbackPeer& peer) {
    std::vector<std::shared_ptr<RtcIceCandidate>> relayed;
    for (const auto& candidate : peer.LocalCandidates()) {
        if (candidate->candidate.find(" typ relay ") != std::string::npos) {
            relayed.push_back(candidate);
        }
    }
    return relayed;
}

bool WaitForRelayedCandidate(const LoopbackPeer& peer) {
    const auto deadline = std::chrono::steady_clock::now() + LoopbackPeer::kTimeout;
    while (RelayedCandidates(peer).empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !RelayedCandidates(peer).empty();
}

TEST(RelayedConnectionsTest, RtpReachesTheOthersRemoteStreamThroughTurnAllocations) {
    if (!CoturnServer::IsInstalled()) {
        TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("coturn's turnserver is not installed");
    }
    CoturnServer coturn({}, CoturnServer::Listeners::kUdpAndTcp);
    ASSERT_TRUE(coturn.WaitUntilReady()) << coturn.Output();
    for (const std::string transport : {"udp", "tcp"}) {
        SCOPED_TRACE(transport);
        RtcIceServer server;
        server.urls = {"turn:127.0.0.1:" + std::to_string(coturn.GetPort()) + "?transport=" + transport};
        server.username = CoturnServer::kUser;
        server.credential = CoturnServer::kPassword;
        const auto configuration =
            std::make_shared<RtcConfiguration>(std::vector<RtcIceServer>{server}, RtcIceTransportsType::kAll);
        // One SDK context for both: its one TURN server registry serves the two connections, each on its own
        // thread, and each connection's relayed sockets keep their statistics with that connection's.
        LoopbackConnectionFixture context;
        const auto offerer = context.CreatePeer("offerer", DtlsTestIdentities::First(), configuration);
        const auto answerer = context.CreatePeer("answerer", DtlsTestIdentities::Second(), configuration);
        ASSERT_TRUE(offerer->Built() && answerer->Built());
        const auto offererMedia = context.LocalStream(kRelayedConnectionsOffererAudio, 0);
        const auto answererMedia = context.LocalStream(kRelayedConnectionsAnswererAudio, 0);
        offerer->connection->AddStream(offererMedia.stream);
        answerer->connection->AddStream(answererMedia.stream);

        std::string error;
        const auto offer = offerer->CreateOffer(&error);
        ASSERT_NE(offer, nullptr) << error;
        ASSERT_TRUE(offerer->SetLocalDescription(offer, &error)) << error;
        ASSERT_TRUE(answerer->SetRemoteDescription(WithoutHostAddresses(context, *offer), &error)) << error;
        const auto answer = answerer->CreateAnswer(&error);
        ASSERT_NE(answer, nullptr) << error;
        ASSERT_TRUE(answerer->SetLocalDescription(answer, &error)) << error;
        ASSERT_TRUE(offerer->SetRemoteDescription(WithoutHostAddresses(context, *answer), &error)) << error;

        // Each side's allocation, trickled to the other.
        for (const auto& pair :
             {std::make_pair(offerer.get(), answerer.get()), std::make_pair(answerer.get(), offerer.get())}) {
            ASSERT_TRUE(WaitForRelayedCandidate(*pair.first)) << pair.first->Name() << "\n" << coturn.Output();
            for (const auto& candidate : RelayedCandidates(*pair.first)) {
                EXPECT_TRUE(pair.second->AddIceCandidate(candidate, &error)) << candidate->candidate << ": " << error;
            }
        }
        ASSERT_TRUE(offerer->WaitForReadyToReceiveRtp() && answerer->WaitForReadyToReceiveRtp()) << coturn.Output();
        ASSERT_TRUE(offerer->WaitForReadyToSendRtp() && answerer->WaitForReadyToSendRtp());

        struct Direction {
            LoopbackPeer* receiver;
            const LoopbackConnectionFixture::LocalMedia* sender;
            uint32_t audioSsrc;
        };
        for (const auto& d : {Direction{answerer.get(), &offererMedia, kRelayedConnectionsOffererAudio},
                              Direction{offerer.get(), &answererMedia, kRelayedConnectionsAnswererAudio}}) {
            SCOPED_TRACE(d.receiver->Name());
            const auto streams = d.receiver->AddedStreams();
            ASSERT_EQ(streams.size(), 1u);
            const auto tracks = streams.front()->GetAudioTracks();
            ASSERT_EQ(tracks.size(), 1u);
            ReceivedRtp received(tracks.front()->GetIStream());
            std::vector<uint16_t> sent;
            // Our SRTP stage refuses, with a debug assertion, what reaches it before its keys.
            const tavrin::test::ExpectedDebugAssertions unkeyed;
            for (uint16_t index = 0; index < 10; ++index) {
                sent.push_back(static_cast<uint16_t>(100 + index));
                d.sender->origins.front()->PublishRtpMessage(
                    LoopbackConnectionFixture::RtpPayload(d.audioSsrc, 111, sent.back(), 960u * index,
                                                          std::vector<uint8_t>(40, static_cast<uint8_t>(index))));
            }
            ASSERT_TRUE(received.WaitForCount(sent.size() - unkeyed.Count()))
                << received.RtpSequenceNumbers().size() << " received";
            EXPECT_EQ(received.RtpSequenceNumbers(),
                      std::vector<uint16_t>(sent.begin() + static_cast<std::ptrdiff_t>(unkeyed.Count()), sent.end()));
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
