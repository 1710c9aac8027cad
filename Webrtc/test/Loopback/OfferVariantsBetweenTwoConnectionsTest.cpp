// Two whole connections of ours negotiate over 127.0.0.1 with an offer that the signalling path
// changed on its way, set so on both sides: what each change does to the answer, to the set-up and to
// the media that flows.
#include "LoopbackConnectionFixture.h"
#include "ReceivedRtp.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "ProtocolTest/DtlsTestIdentities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;
using protocol::dtls::test::DtlsTestIdentities;

constexpr uint32_t kOfferVariantsBetweenTwoConnectionsOffererAudio = 1111;
constexpr uint32_t kOfferVariantsBetweenTwoConnectionsOffererVideo = 2222;
constexpr uint32_t kOfferVariantsBetweenTwoConnectionsAnswererAudio = 3333;
constexpr uint32_t kOfferVariantsBetweenTwoConnectionsAnswererVideo = 4444;
constexpr uint16_t kOfferVariantsBetweenTwoConnectionsPackets = 10;

// The text of the media section of the given kind, from its m= line to the next.
std::string Section(const std::string& sdp, const std::string& kind) {
    const size_t start = sdp.find("m=" + kind + " ");
    if (start == std::string::npos) {
        return "";
    }
    const size_t end = sdp.find("\nm=", start);
    return sdp.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

std::string ReplaceInSection(std::string sdp, const std::string& kind, const std::string& from, const std::string& to) {
    const std::string section = Section(sdp, kind);
    const size_t at = sdp.find(section);
    std::string changed = section;
    for (size_t position = changed.find(from); position != std::string::npos;
         position = changed.find(from, position + to.size())) {
        changed.replace(position, from.size(), to);
    }
    return sdp.replace(at, section.size(), changed);
}

class OfferVariantsBetweenTwoConnectionsTest : public ::testing::Test {
protected:
    struct Peers {
        std::unique_ptr<LoopbackPeer> offerer;
        std::unique_ptr<LoopbackPeer> answerer;
        LoopbackConnectionFixture::LocalMedia offererMedia;
        LoopbackConnectionFixture::LocalMedia answererMedia;
        std::string offer;
        std::string answer;
        // The first step that failed, with its error; empty when all four passed.
        std::string failedStep;
    };

    // Our offer changed by edit, set as the answerer's remote description and, when both sides see the
    // change, as the offerer's local one; the answerer's answer set on both sides.
    void Negotiate(const std::function<std::string(std::string)>& edit, bool offererSetsTheChange, Peers* peers) {
        peers->offerer = f.CreatePeer("offerer", DtlsTestIdentities::First());
        peers->answerer = f.CreatePeer("answerer", DtlsTestIdentities::Second());
        ASSERT_TRUE(peers->offerer->Built() && peers->answerer->Built());
        peers->offererMedia = f.LocalStream(kOfferVariantsBetweenTwoConnectionsOffererAudio,
                                            kOfferVariantsBetweenTwoConnectionsOffererVideo);
        peers->answererMedia = f.LocalStream(kOfferVariantsBetweenTwoConnectionsAnswererAudio,
                                             kOfferVariantsBetweenTwoConnectionsAnswererVideo);
        peers->offerer->connection->AddStream(peers->offererMedia.stream);
        peers->answerer->connection->AddStream(peers->answererMedia.stream);

        std::string error;
        const auto generated = peers->offerer->CreateOffer(&error);
        ASSERT_NE(generated, nullptr) << error;
        peers->offer = edit(f.sdp.Write(*generated->sdp).value_or(""));
        const auto offer = std::make_shared<RtcSessionDescription>();
        offer->type = RtcSdpType::kOffer;
        offer->sdp = f.sdp.Read(peers->offer);
        ASSERT_NE(offer->sdp, nullptr) << peers->offer;
        if (!peers->offerer->SetLocalDescription(offererSetsTheChange ? offer : generated, &error)) {
            peers->failedStep = "offerer's local: " + error;
            return;
        }
        if (!peers->answerer->SetRemoteDescription(offer, &error)) {
            peers->failedStep = "answerer's remote: " + error;
            return;
        }
        const auto answer = peers->answerer->CreateAnswer(&error);
        if (answer == nullptr) {
            peers->failedStep = "answer: " + error;
            return;
        }
        peers->answer = f.sdp.Write(*answer->sdp).value_or("");
        if (!peers->answerer->SetLocalDescription(answer, &error)) {
            peers->failedStep = "answerer's local: " + error;
            return;
        }
        if (!peers->offerer->SetRemoteDescription(answer, &error)) {
            peers->failedStep = "offerer's remote: " + error;
        }
    }

    // The RTP sequence numbers that reach the receiver's remote track of the given kind when the sender
    // publishes kPackets payloads on its origin of that kind; none when the receiver has no such track.
    static std::vector<uint16_t> Deliver(LoopbackPeer& receiver, const LoopbackConnectionFixture::LocalMedia& sender,
                                         bool video, uint32_t ssrc, std::chrono::milliseconds wait) {
        const auto streams = receiver.AddedStreams();
        if (streams.size() != 1u) {
            ADD_FAILURE() << receiver.Name() << ": " << streams.size() << " remote streams";
            return {};
        }
        const auto tracks = video ? streams.front()->GetVideoTracks() : streams.front()->GetAudioTracks();
        if (tracks.empty()) {
            return {};
        }
        ReceivedRtp received(tracks.front()->GetIStream());
        const auto& origin = sender.origins.at(video ? 1 : 0);
        for (uint16_t index = 0; index < kOfferVariantsBetweenTwoConnectionsPackets; ++index) {
            origin->PublishRtpMessage(LoopbackConnectionFixture::RtpPayload(
                ssrc, video ? 100 : 111, static_cast<uint16_t>(100 + index), 960u * index,
                video ? std::vector<uint8_t>{0x10, 0x00, 0x9d, 0x01, 0x2a, 0x10, 0x00, 0x10, 0x00}
                      : std::vector<uint8_t>(40, static_cast<uint8_t>(index))));
        }
        received.WaitForCount(kOfferVariantsBetweenTwoConnectionsPackets, wait);
        return received.RtpSequenceNumbers();
    }

    LoopbackConnectionFixture f;
};

std::vector<uint16_t> AllSent() {
    std::vector<uint16_t> numbers;
    for (uint16_t index = 0; index < kOfferVariantsBetweenTwoConnectionsPackets; ++index) {
        numbers.push_back(static_cast<uint16_t>(100 + index));
    }
    return numbers;
}

TEST_F(OfferVariantsBetweenTwoConnectionsTest, EachChangeOfTheOfferGivesItsOutcome) {
    struct Case {
        const char* name;
        std::function<std::string(std::string)> edit;
        bool offererSetsTheChange;
        // Empty: negotiation passes; otherwise the step that fails and the start of its error.
        std::string failedStep;
        // Which of offerer audio, offerer video, answerer audio, answerer video reach the other side.
        bool offererAudio, offererVideo, answererAudio, answererVideo;
        bool connectivityChecks = true;
    };
    const Case cases[] = {
        {"unchanged", [](std::string sdp) { return sdp; }, true, "", true, true, true, true},
        // No checks: each side's remote candidate is a STUN connection from the start, and the first
        // datagram from it routes its pair on the shared socket.
        {"x-disable-stun at session level",
         [](std::string sdp) { return sdp.insert(sdp.find("\nm=") + 1, "a=x-disable-stun\n"); }, true, "", true, true,
         true, true, false},
        // Pairing by section: the answerer's video reaches the offerer's video track, nothing goes back.
        {"video recvonly beside audio sendrecv",
         [](std::string sdp) { return ReplaceInSection(sdp, "video", "a=sendrecv", "a=recvonly"); }, true, "", true,
         false, true, true},
        {"no direction attribute in the audio section",
         [](std::string sdp) { return ReplaceInSection(sdp, "audio", "a=sendrecv\n", ""); }, true,
         "offerer's local: SDP verification failed: [Unable to get send/recv type]", false, false, false, false},
        {"no direction attribute, removed on the way to the answerer",
         [](std::string sdp) { return ReplaceInSection(sdp, "audio", "a=sendrecv\n", ""); }, false,
         "answerer's remote: SDP verification failed: [Unable to get send/recv type]", false, false, false, false},
        // The answer refuses the section (port 0) but the pair is judged section by section, and the
        // offer's application section states no direction.
        {"a data channel section, added on the way to the answerer",
         [](std::string sdp) {
             return sdp +
                    "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\nc=IN IP4 0.0.0.0\na=mid:data\n"
                    "a=sctp-port:5000\na=setup:actpass\n";
         },
         false, "answerer's local: Failed to evaluate both offer and answer SDPs", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Peers peers;
        const tavrin::test::CapturingLogSink log;
        ASSERT_NO_FATAL_FAILURE(Negotiate(c.edit, c.offererSetsTheChange, &peers));
        EXPECT_EQ(peers.failedStep, c.failedStep) << "offer:\n" << peers.offer << "\nanswer:\n" << peers.answer;
        if (!c.failedStep.empty()) {
            continue;
        }
        ASSERT_TRUE(peers.offerer->WaitForReadyToReceiveRtp() && peers.answerer->WaitForReadyToReceiveRtp());
        // Each side reports it once every section that sends has its keys; a receive-only section
        // has nothing to wait for.
        ASSERT_TRUE(peers.offerer->WaitForReadyToSendRtp());
        ASSERT_TRUE(peers.answerer->WaitForReadyToSendRtp());
        const tavrin::test::ExpectedDebugAssertions unkeyed;
        struct Leg {
            const char* name;
            LoopbackPeer* receiver;
            const LoopbackConnectionFixture::LocalMedia* sender;
            bool video;
            uint32_t ssrc;
            bool flows;
        };
        for (const auto& leg : {Leg{"offerer's audio", peers.answerer.get(), &peers.offererMedia, false,
                                    kOfferVariantsBetweenTwoConnectionsOffererAudio, c.offererAudio},
                                Leg{"offerer's video", peers.answerer.get(), &peers.offererMedia, true,
                                    kOfferVariantsBetweenTwoConnectionsOffererVideo, c.offererVideo},
                                Leg{"answerer's audio", peers.offerer.get(), &peers.answererMedia, false,
                                    kOfferVariantsBetweenTwoConnectionsAnswererAudio, c.answererAudio},
                                Leg{"answerer's video", peers.offerer.get(), &peers.answererMedia, true,
                                    kOfferVariantsBetweenTwoConnectionsAnswererVideo, c.answererVideo}}) {
            SCOPED_TRACE(leg.name);
            const auto received = Deliver(*leg.receiver, *leg.sender, leg.video, leg.ssrc, leg.flows ? 10s : 1s);
            EXPECT_EQ(received, leg.flows ? AllSent() : std::vector<uint16_t>{}) << "offer:\n"
                                                                                 << peers.offer << "\nanswer:\n"
                                                                                 << peers.answer;
        }
        EXPECT_EQ(unkeyed.Count(), 0u);
        size_t checks = 0;
        for (const auto& line : log.Lines()) {
            checks += line.message.find("Sent binding request") != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(checks > 0, c.connectivityChecks) << checks << " binding requests sent";
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
