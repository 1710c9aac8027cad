/*
 * Checks that GStreamer's webrtcbin accepts our answer to its live offer, and that the answer's
 * text has the expected content. Each case starts a Python child with two directions and a bundle
 * policy, reads its offer, builds the answer and inspects it section by section. Only then is the
 * answer handed over, because the child waits for it and then reports its verdict. The offer is
 * checked first for the features on which the later checks depend.
 */
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"

#include "LiveOfferExchange.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// A GStreamer webrtcbin offerer: opus and VP8 transceivers in the directions given as arguments,
// with NACK and rtx, extmap lines from the codec caps and a data channel, under the bundle policy
// given as third argument. It prints the offer, reads our answer and hands it to
// set-remote-description. Promises are awaited in turn: webrtcbin answers them from its own thread.
constexpr char kWebrtcbinPeer[] = R"PY(
import sys
import gi
gi.require_version("Gst", "1.0")
gi.require_version("GstWebRTC", "1.0")
gi.require_version("GstSdp", "1.0")
from gi.repository import Gst, GstWebRTC, GstSdp

Gst.init(None)
DIRECTIONS = {
    "sendrecv": GstWebRTC.WebRTCRTPTransceiverDirection.SENDRECV,
    "sendonly": GstWebRTC.WebRTCRTPTransceiverDirection.SENDONLY,
    "recvonly": GstWebRTC.WebRTCRTPTransceiverDirection.RECVONLY,
}
POLICIES = {
    "max-bundle": GstWebRTC.WebRTCBundlePolicy.MAX_BUNDLE,
    "max-compat": GstWebRTC.WebRTCBundlePolicy.MAX_COMPAT,
}
CAPS = {
    "audio": "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000,"
             "extmap-1=urn:ietf:params:rtp-hdrext:ssrc-audio-level",
    "video": "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000,"
             "extmap-2=http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time",
}

def call(signal, *arguments):
    promise = Gst.Promise.new()
    webrtc.emit(signal, *arguments, promise)
    if promise.wait() != Gst.PromiseResult.REPLIED:
        return None, "no reply"
    reply = promise.get_reply()
    if reply is not None and reply.has_field("error"):
        return None, str(reply.get_value("error"))
    return (reply, promise), None

pipe = Gst.Pipeline.new("offerer")
webrtc = Gst.ElementFactory.make("webrtcbin", "webrtc")
webrtc.set_property("bundle-policy", POLICIES[sys.argv[3]])
pipe.add(webrtc)
pipe.set_state(Gst.State.PLAYING)
for kind, direction in zip(("audio", "video"), sys.argv[1:3]):
    transceiver = webrtc.emit("add-transceiver", DIRECTIONS[direction], Gst.Caps.from_string(CAPS[kind]))
    transceiver.set_property("do-nack", True)
channel = webrtc.emit("create-data-channel", "chat", None)

held, error = call("create-offer", None)
offer = held[0].get_value("offer")
call("set-local-description", offer)
print(offer.sdp.as_text(), flush=True)
print("END-OFFER", flush=True)

lines = []
for line in sys.stdin:
    if line.strip() == "END-ANSWER":
        break
    lines.append(line.rstrip("\r\n"))
result, message = GstSdp.SDPMessage.new_from_text("\r\n".join(lines) + "\r\n")
code = 1
if result != GstSdp.SDPResult.OK:
    print("REFUSED unparsable answer", flush=True)
else:
    answer = GstWebRTC.WebRTCSessionDescription.new(GstWebRTC.WebRTCSDPType.ANSWER, message)
    _, error = call("set-remote-description", answer)
    if error is not None:
        print("REFUSED", error, flush=True)
    else:
        print("ACCEPTED", webrtc.get_property("signaling-state").value_nick, flush=True)
        code = 0
pipe.set_state(Gst.State.NULL)
sys.exit(code)
)PY";

class AnswerToWebrtcbinTest : public ::testing::Test {
protected:
    // Importing the bindings is not enough, because the elements come from plugins that may be
    // installed separately. The probe therefore looks up webrtcbin and also nicesrc, from the
    // libnice plugin that webrtcbin uses for its ICE transport. A failed assert in the script ends
    // it with a nonzero exit code.
    void SetUp() override {
        const auto probe = tavrin::test::ExternalProcess::Run(
            {"/usr/bin/python3", "-c",
             "import gi; gi.require_version('Gst', '1.0'); gi.require_version('GstWebRTC', '1.0');"
             "from gi.repository import Gst; Gst.init(None);"
             "assert all(Gst.ElementFactory.find(name) for name in ('webrtcbin', 'nicesrc')), 'no webrtcbin'"});
        if (probe.exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("GStreamer webrtcbin with python3-gi is not installed: " +
                                                probe.errors);
        }
    }

    WebrtcSdpBuilderFixture fixture_;
};

TEST_F(AnswerToWebrtcbinTest, WebrtcbinAcceptsOurAnswerToItsOffer) {
    // The first three fields are passed to the peer and describe its side, sendAudio controls
    // ours, and the last two are what the answer must then contain.
    struct Case {
        const char* audio;
        const char* video;
        const char* bundlePolicy;
        bool sendAudio;
        // The directions of our answer's audio and video sections.
        const char* answerAudio;
        // We never send video in these cases, so this is "recvonly" when the peer sends video and
        // "inactive" when it only receives.
        const char* answerVideo;
    };
    // Receiving both, sending audio into a sendrecv section, an offer that only receives video, and
    // the bundle-only sections of max-bundle.
    const Case cases[] = {{"sendrecv", "sendonly", "max-compat", false, "recvonly", "recvonly"},
                          {"sendrecv", "sendrecv", "max-compat", true, "sendrecv", "recvonly"},
                          {"sendonly", "recvonly", "max-compat", false, "recvonly", "inactive"},
                          {"sendrecv", "sendonly", "max-bundle", false, "recvonly", "recvonly"},
                          {"sendrecv", "recvonly", "max-bundle", true, "sendrecv", "inactive"}};
    // In the last row, for example, the peer offers sendrecv audio and recvonly video. With
    // sendAudio set the audio is answered sendrecv, while the video, for which we have no stream,
    // is answered inactive.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.audio) + "/" + c.video + " " + c.bundlePolicy);
        // The argument order is fixed by the script, which reads the directions from sys.argv[1:3]
        // and the policy from sys.argv[3]. A policy name missing from its POLICIES table would end
        // it before an offer is printed.
        tavrin::test::ExternalProcess peer(
            {"/usr/bin/python3", "-c", kWebrtcbinPeer, c.audio, c.video, c.bundlePolicy});
        LiveOfferExchange exchange(peer);
        const std::string offerText = exchange.ReadOffer();
        ASSERT_FALSE(offerText.empty()) << exchange.Output();
        const auto offer = fixture_.codec.Read(offerText);
        ASSERT_NE(offer, nullptr) << offerText;
        // These are ASSERTs because the checks on the answer build on them. If the offer had no
        // rtx format, for instance, finding none in the answer would prove nothing.
        ASSERT_NE(offerText.find("a=group:BUNDLE audio0 video1 application2"), std::string::npos) << offerText;
        // An apt parameter names the payload type that an rtx format repeats, and 111 is the opus
        // payload from the script's caps. Finding it shows that rtx is offered for audio.
        ASSERT_NE(offerText.find("apt=111"), std::string::npos) << offerText;
        ASSERT_NE(offerText.find("a=extmap:2 "), std::string::npos) << offerText;

        const std::string answer = LiveOfferExchange::Answer(fixture_, offer, c.sendAudio);
        ASSERT_FALSE(answer.empty());
        EXPECT_NE(answer.find("a=group:BUNDLE audio0 video1 application2"), std::string::npos) << answer;
        // The answer is cut at its "m=" lines so that a direction or extension found in one
        // section cannot satisfy the check for another. This relies on the order audio, video,
        // application, which is also that of the offer.
        const auto videoStart = answer.find("m=video");
        const auto applicationStart = answer.find("m=application");
        // Both positions must be valid before the cuts below: substr throws when it is given npos
        // as its start.
        ASSERT_NE(videoStart, std::string::npos) << answer;
        ASSERT_NE(applicationStart, std::string::npos) << answer;
        // This piece starts at the beginning of the answer, so it holds the session lines as well
        // as the audio section.
        const std::string audioSection = answer.substr(0, videoStart);
        // The second argument of substr is a length, hence the difference of the two positions.
        const std::string videoSection = answer.substr(videoStart, applicationStart - videoStart);
        EXPECT_NE(audioSection.find(std::string("a=") + c.answerAudio), std::string::npos) << answer;
        EXPECT_NE(videoSection.find(std::string("a=") + c.answerVideo), std::string::npos) << answer;
        // Header extensions are answered under the ids of the offer; rtx is not carried and is left out.
        EXPECT_NE(audioSection.find("a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level"), std::string::npos)
            << answer;
        EXPECT_NE(videoSection.find("a=extmap:2 http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time"),
                  std::string::npos)
            << answer;
        // An rtx format would show up in an rtpmap line as "rtx/" followed by its clock rate. The
        // whole answer is searched, so this covers audio and video alike.
        EXPECT_EQ(answer.find("rtx/"), std::string::npos) << answer;
        // The data channel cannot be carried and is refused.
        EXPECT_NE(answer.find("m=application 0 UDP/DTLS/SCTP webrtc-datachannel"), std::string::npos) << answer;

        // This comes last because the peer blocks on its input until the answer is delivered, and
        // it exits after giving its verdict.
        exchange.ExpectAccepted(answer);
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
