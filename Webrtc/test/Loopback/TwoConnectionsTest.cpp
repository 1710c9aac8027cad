// Two whole connections of ours, each built by the builder factory on a server of its own, negotiate
// over 127.0.0.1: offer and answer, ICE checks, the DTLS handshake and SRTP media between them.
#include "LoopbackConnectionFixture.h"
#include "ReceivedRtp.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "ProtocolTest/DtlsTestIdentities.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::dtls::test::DtlsTestIdentities;

constexpr uint32_t kOffererAudio = 1111;
constexpr uint32_t kOffererVideo = 2222;
constexpr uint32_t kAnswererAudio = 3333;
constexpr uint32_t kAnswererVideo = 4444;

class TwoConnectionsTest : public ::testing::Test {
protected:
    // Offer from the offerer, answer from the answerer, both set on both sides.
    void Negotiate() { ASSERT_NO_FATAL_FAILURE(Negotiate(*offerer, *answerer)); }
    static void Negotiate(LoopbackPeer& offering, LoopbackPeer& answering) {
        std::string error;
        const auto offer = offering.CreateOffer(&error);
        ASSERT_NE(offer, nullptr) << error;
        ASSERT_TRUE(offering.SetLocalDescription(offer, &error)) << error;
        ASSERT_TRUE(answering.SetRemoteDescription(offer, &error)) << error;
        const auto answer = answering.CreateAnswer(&error);
        ASSERT_NE(answer, nullptr) << error;
        ASSERT_TRUE(answering.SetLocalDescription(answer, &error)) << error;
        ASSERT_TRUE(offering.SetRemoteDescription(answer, &error)) << error;
    }

    // Hands each side's gathered candidates to the other, as signalling would.
    void ExchangeCandidates() {
        for (const auto& pair :
             {std::make_pair(offerer.get(), answerer.get()), std::make_pair(answerer.get(), offerer.get())}) {
            const auto candidates = pair.first->LocalCandidates();
            EXPECT_FALSE(candidates.empty()) << pair.first->Name() << " gathered no candidate";
            for (const auto& candidate : candidates) {
                std::string error;
                EXPECT_TRUE(pair.second->AddIceCandidate(candidate, &error)) << candidate->candidate << ": " << error;
            }
        }
    }

    LoopbackConnectionFixture f;
    std::unique_ptr<LoopbackPeer> offerer = f.CreatePeer("offerer", DtlsTestIdentities::First());
    std::unique_ptr<LoopbackPeer> answerer = f.CreatePeer("answerer", DtlsTestIdentities::Second());
    LoopbackConnectionFixture::LocalMedia offererMedia = f.LocalStream(kOffererAudio, kOffererVideo);
    LoopbackConnectionFixture::LocalMedia answererMedia = f.LocalStream(kAnswererAudio, kAnswererVideo);
};

// Needs nothing of the transport: the offer of a connection that the builder factory made names its
// own certificate and the port of its own shared socket.
TEST_F(TwoConnectionsTest, EachConnectionOffersItsOwnCertificateAndSocket) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    EXPECT_NE(offerer->connection->GetPeerConnectionId(), answerer->connection->GetPeerConnectionId());
    EXPECT_NE(offerer->connection->GetDispatcherTag(), answerer->connection->GetDispatcherTag());
    EXPECT_NE(offerer->connection->GetSocketId(), answerer->connection->GetSocketId());
    const std::pair<LoopbackPeer*, std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>> cases[] = {
        {offerer.get(), DtlsTestIdentities::First()}, {answerer.get(), DtlsTestIdentities::Second()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first->Name());
        c.first->connection->AddStream(f.LocalStream(kOffererAudio, kOffererVideo).stream);
        std::string error;
        const auto offer = c.first->CreateOffer(&error);
        ASSERT_NE(offer, nullptr) << error;
        ASSERT_EQ(offer->sdp->GetSdpMedias().size(), 2u);
        const auto text = f.sdp.Write(*offer->sdp).value_or("");
        EXPECT_NE(text.find("a=fingerprint:sha-256 " + DtlsTestIdentities::FingerprintOf(*c.second).fingerprint),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("a=setup:actpass"), std::string::npos) << text;
        // Every section names the connection's own socket as its host candidate on the loopback.
        const std::string candidate =
            "127.0.0.1 " + std::to_string(c.first->connection->GetSocketId().GetPort().GetValue()) + " typ host";
        size_t sections = 0;
        for (size_t at = text.find(candidate); at != std::string::npos; at = text.find(candidate, at + 1)) {
            ++sections;
        }
        EXPECT_EQ(sections, 2u) << candidate << "\n" << text;
    }
}

TEST_F(TwoConnectionsTest, OfferAndAnswerAreEachOthersAndEverySectionIsSecured) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    offerer->connection->AddStream(offererMedia.stream);
    answerer->connection->AddStream(answererMedia.stream);
    ASSERT_NO_FATAL_FAILURE(Negotiate());

    std::vector<std::set<std::string>> keys;
    for (const auto* peer : {offerer.get(), answerer.get()}) {
        SCOPED_TRACE(peer->Name());
        const auto local = peer->connection->GetLocalDescription();
        ASSERT_NE(local, nullptr);
        ASSERT_EQ(local->sdp->GetSdpMedias().size(), 2u);
        const auto text = f.sdp.Write(*local->sdp).value_or("");
        EXPECT_NE(text.find("a=fingerprint:sha-256 "), std::string::npos) << text;
        EXPECT_NE(text.find("RTP/SAVPF"), std::string::npos) << text;
        EXPECT_NE(text.find("a=ice-ufrag:"), std::string::npos) << text;
        const std::regex crypto("a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:([A-Za-z0-9+/=]+)");
        keys.emplace_back();
        size_t lines = 0;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), crypto); it != std::sregex_iterator(); ++it) {
            keys.back().insert((*it)[1].str());
            ++lines;
        }
        EXPECT_EQ(lines, 2u) << text;
    }
    // SDES: each side names keys of its own, with which it sends; the answer does not echo the offer's.
    for (const auto& key : keys.front()) {
        EXPECT_EQ(keys.back().count(key), 0u);
    }
}

// The agent reports only failures as ICE states; success shows as the readiness of the pipelines.
TEST_F(TwoConnectionsTest, IceChecksAndTheHandshakeFinishOnBothSides) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    offerer->connection->AddStream(offererMedia.stream);
    answerer->connection->AddStream(answererMedia.stream);
    ASSERT_NO_FATAL_FAILURE(Negotiate());
    ExchangeCandidates();

    for (auto* peer : {offerer.get(), answerer.get()}) {
        SCOPED_TRACE(peer->Name());
        EXPECT_TRUE(peer->WaitForReadyToReceiveRtp()) << "no handshake finished";
        EXPECT_TRUE(peer->WaitForReadyToSendRtp()) << "no sending pipeline got its keys";
        const auto states = peer->IceStates();
        EXPECT_EQ(std::count(states.begin(), states.end(), RtcIceConnectionStateType::kFailed), 0);
    }
}

TEST_F(TwoConnectionsTest, RtpSentOnOneSideReachesTheOthersRemoteStreamOverSrtp) {
    ASSERT_TRUE(offerer->Built() && answerer->Built());
    offerer->connection->AddStream(offererMedia.stream);
    answerer->connection->AddStream(answererMedia.stream);
    ASSERT_NO_FATAL_FAILURE(Negotiate());
    // Each description names its host candidate: no trickle.
    ASSERT_TRUE(offerer->WaitForReadyToReceiveRtp() && answerer->WaitForReadyToReceiveRtp());
    ASSERT_TRUE(offerer->WaitForReadyToSendRtp() && answerer->WaitForReadyToSendRtp());

    // Each side's remote stream carries the other's tracks; payloads published on one side's origin
    // come out of the other's, in order.
    struct Direction {
        LoopbackPeer* receiver;
        const LoopbackConnectionFixture::LocalMedia* sender;
        uint32_t audioSsrc;
    };
    for (const auto& d : {Direction{answerer.get(), &offererMedia, kOffererAudio},
                          Direction{offerer.get(), &answererMedia, kAnswererAudio}}) {
        SCOPED_TRACE(d.receiver->Name());
        const auto streams = d.receiver->AddedStreams();
        ASSERT_EQ(streams.size(), 1u);
        const auto tracks = streams.front()->GetAudioTracks();
        ASSERT_EQ(tracks.size(), 1u);
        ReceivedRtp received(tracks.front()->GetIStream());
        const auto& origin = d.sender->origins.front();
        const uint32_t ssrc = d.audioSsrc;
        std::vector<uint16_t> sent;
        // Our SRTP stage refuses, with a debug assertion, what reaches it before its keys.
        const tavrin::test::ExpectedDebugAssertions unkeyed;
        for (uint16_t index = 0; index < 10; ++index) {
            sent.push_back(static_cast<uint16_t>(65530 + index));  // across the wrap
            origin->PublishRtpMessage(LoopbackConnectionFixture::RtpPayload(
                ssrc, 111, sent.back(), 960u * index, std::vector<uint8_t>(40, static_cast<uint8_t>(index))));
        }
        ASSERT_TRUE(received.WaitForCount(sent.size() - unkeyed.Count()))
            << received.RtpSequenceNumbers().size() << " received";
        EXPECT_LE(unkeyed.Count(), 1u);
        EXPECT_EQ(received.RtpSequenceNumbers(),
                  std::vector<uint16_t>(sent.begin() + static_cast<std::ptrdiff_t>(unkeyed.Count()), sent.end()));
    }
}

// Each connection lets go of its shared socket at Cleanup, while the other still holds the
// descriptions the two exchanged (the answerer's answer is the offerer's remote description), in
// either order.
TEST_F(TwoConnectionsTest, BothConnectionsCleanUpPromptlyWhileThePeerStillHoldsTheirDescriptions) {
    for (const bool answererFirst : {true, false}) {
        SCOPED_TRACE(answererFirst ? "answerer first" : "offerer first");
        const auto offering = f.CreatePeer("offerer", DtlsTestIdentities::First());
        const auto answering = f.CreatePeer("answerer", DtlsTestIdentities::Second());
        ASSERT_TRUE(offering->Built() && answering->Built());
        const auto offeringMedia = f.LocalStream(kOffererAudio, kOffererVideo);
        const auto answeringMedia = f.LocalStream(kAnswererAudio, kAnswererVideo);
        offering->connection->AddStream(offeringMedia.stream);
        answering->connection->AddStream(answeringMedia.stream);
        ASSERT_NO_FATAL_FAILURE(Negotiate(*offering, *answering));
        ASSERT_TRUE(offering->WaitForReadyToReceiveRtp() && answering->WaitForReadyToReceiveRtp());

        for (auto* peer : answererFirst ? std::vector<LoopbackPeer*>{answering.get(), offering.get()}
                                        : std::vector<LoopbackPeer*>{offering.get(), answering.get()}) {
            SCOPED_TRACE(peer->Name());
            peer->connection->Close();
            const auto cleaned = peer->connection->Cleanup();
            ASSERT_NE(cleaned, nullptr);
            EXPECT_EQ(cleaned->WaitFor(std::chrono::seconds(5)), threading::FutureStatus::Ready);
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
