// GStreamer webrtcbin offers live opus and VP8 both ways to a whole connection of ours over 127.0.0.1,
// its candidates gathered in full; we answer as the DTLS client. ICE and DTLS connect, the RTP that
// webrtcbin protects with SRTP comes out of our remote streams, and webrtcbin counts ours per track.
#include "LoopbackConnectionFixture.h"
#include "ReceivedRtp.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "ProtocolTest/DtlsTestIdentities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;
using protocol::dtls::test::DtlsTestIdentities;

// Runs one call scenario three times, each time with a new peer of ours and a new Python process
// on the other side. The two exchange SDP as text over the process's standard input and output,
// with marker lines closing each part. The script blocks on its input after each step, so the test
// has to write the answer, COUNT and DONE in that order. ReadUntil polls the output for the
// script's own markers, and the BUNDLE helpers compare the two descriptions. The SSRCs tell our
// two tracks apart, and the packet count sets the bounds for what webrtcbin must report.
constexpr uint32_t kAudioSsrc = 1111;
constexpr uint32_t kVideoSsrc = 2222;
// At one packet every 20 ms this is one second of sending. It also sets the accepted counts: at
// least 50 * 9 / 10 = 45, at most 50.
constexpr int kPackets = 50;

// Offers opus and VP8 from live test sources under max-bundle, with libnice gathering on the loopback
// address only, and prints the offer once gathering completed. Then reads our answer, hands it to
// set-remote-description and reports the ICE and connection states until told it is done.
constexpr char kWebrtcbinOfferer[] = R"PY(
import ctypes, sys, threading, time
import gi
gi.require_version("Gst", "1.0")
gi.require_version("GstWebRTC", "1.0")
gi.require_version("GstSdp", "1.0")
from gi.repository import Gst, GstWebRTC, GstSdp, GLib

Gst.init(None)
# Enum values are looked up once, here: pygobject resolves them lazily, and a first lookup from a
# streaming thread now and then fails with an AttributeError.
PAD_SRC, PROBE_BUFFER, PROBE_OK = Gst.PadDirection.SRC, Gst.PadProbeType.BUFFER, Gst.PadProbeReturn.OK
pipe = Gst.parse_launch(
    "webrtcbin name=webrtc bundle-policy=" + sys.argv[1] + " "
    "audiotestsrc is-live=true ! audioconvert ! audioresample ! opusenc ! rtpopuspay pt=111 ! "
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111 ! webrtc. "
    "videotestsrc is-live=true ! video/x-raw,width=160,height=120,framerate=25/1 ! "
    "vp8enc deadline=1 keyframe-max-dist=10 ! rtpvp8pay pt=96 ! "
    "application/x-rtp,media=video,encoding-name=VP8,payload=96 ! webrtc.")
webrtc = pipe.get_by_name("webrtc")

# libnice leaves out the loopback address, the only one of these tests: name it to the agent. The
# agent has no typelib, so it is reached through the C interfaces.
gobject = ctypes.CDLL("libgobject-2.0.so.0")
nice = ctypes.CDLL("libnice.so.10")
gobject.g_object_get.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_void_p), ctypes.c_void_p]
gobject.g_object_unref.argtypes = [ctypes.c_void_p]
nice.nice_address_new.restype = ctypes.c_void_p
nice.nice_address_set_from_string.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
nice.nice_agent_add_local_address.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
nice.nice_address_free.argtypes = [ctypes.c_void_p]
ctypes.pythonapi.PyCapsule_GetPointer.restype = ctypes.c_void_p
ctypes.pythonapi.PyCapsule_GetPointer.argtypes = [ctypes.py_object, ctypes.c_char_p]
ice, agent = ctypes.c_void_p(), ctypes.c_void_p()
gobject.g_object_get(ctypes.pythonapi.PyCapsule_GetPointer(webrtc.__gpointer__, None), b"ice-agent",
                     ctypes.byref(ice), None)
gobject.g_object_get(ice, b"agent", ctypes.byref(agent), None)
address = nice.nice_address_new()
nice.nice_address_set_from_string(address, b"127.0.0.1")
nice.nice_agent_add_local_address(agent, address)
nice.nice_address_free(address)
gobject.g_object_unref(agent)
gobject.g_object_unref(ice)

# Our media comes back on webrtcbin's source pads, one per stream it receives: each pad's RTP packets
# are counted by media type.
received = {}
def on_pad(_, pad):
    if pad.get_direction() != PAD_SRC:
        return
    caps = pad.get_current_caps() or pad.query_caps(None)
    media = caps.get_structure(0).get_string("media")
    sink = Gst.ElementFactory.make("fakesink")
    sink.set_property("sync", False)
    pipe.add(sink)
    sink.sync_state_with_parent()
    def count(_, info):
        received[media] = received.get(media, 0) + 1
        return PROBE_OK
    pad.add_probe(PROBE_BUFFER, count)
    pad.link(sink.get_static_pad("sink"))
webrtc.connect("pad-added", on_pad)

def report(_, param):
    print("STATE", param.name, webrtc.get_property(param.name).value_nick, flush=True)
for name in ("ice-connection-state", "connection-state"):
    webrtc.connect("notify::" + name, report)

def call(signal, *arguments):
    promise = Gst.Promise.new()
    webrtc.emit(signal, *arguments, promise)
    promise.wait()
    reply = promise.get_reply()
    if reply is not None and reply.has_field("error"):
        return None, str(reply.get_value("error"))
    return reply, None

def read_until(marker):
    lines = []
    for line in sys.stdin:
        if line.strip() == marker:
            break
        lines.append(line.rstrip("\r\n"))
    return lines

# Both ways: webrtcbin receives on the sections it sends on.
for index in range(2):
    transceiver = webrtc.emit("get-transceiver", index)
    if transceiver is not None:
        transceiver.set_property("direction", GstWebRTC.WebRTCRTPTransceiverDirection.SENDRECV)

loop = GLib.MainLoop()
threading.Thread(target=loop.run, daemon=True).start()
pipe.set_state(Gst.State.PLAYING)
reply, _ = call("create-offer", None)
call("set-local-description", reply.get_value("offer"))
deadline = time.monotonic() + 10
while (webrtc.get_property("ice-gathering-state") != GstWebRTC.WebRTCICEGatheringState.COMPLETE
       and time.monotonic() < deadline):
    time.sleep(0.05)
print(webrtc.get_property("local-description").sdp.as_text(), flush=True)
print("END-OFFER", flush=True)

result, message = GstSdp.SDPMessage.new_from_text("\r\n".join(read_until("END-ANSWER")) + "\r\n")
answer = GstWebRTC.WebRTCSessionDescription.new(GstWebRTC.WebRTCSDPType.ANSWER, message)
_, error = call("set-remote-description", answer)
print("REFUSED " + error if error else "ACCEPTED", flush=True)
read_until("COUNT")
for media in ("audio", "video"):
    print("RECEIVED", media, received.get(media, 0), flush=True)
print("END-COUNT", flush=True)
read_until("DONE")
pipe.set_state(Gst.State.NULL)
loop.quit()
)PY";

class WebrtcbinOffersToOurConnectionTest : public ::testing::Test {
protected:
    // Loads what the offerer script needs in a throwaway interpreter first, so that a host lacking
    // some of it is not mistaken for a failed connection.
    void SetUp() override {
        const auto probe = tavrin::test::ExternalProcess::Run(
            {"/usr/bin/python3", "-c",
             "import ctypes, gi; gi.require_version('Gst', '1.0'); gi.require_version('GstWebRTC', '1.0');"
             "from gi.repository import Gst; Gst.init(None); ctypes.CDLL('libnice.so.10');"
             "missing = [name for name in ('webrtcbin', 'nicesrc', 'opusenc', 'vp8enc', 'rtpvp8pay') "
             "if not Gst.ElementFactory.find(name)]; assert not missing, missing"});
        // Python exits with a nonzero code on any uncaught exception, so a failed import, an
        // absent typelib or library and the final assert all end here. The assert lists the absent
        // elements in the error text.
        if (probe.exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("GStreamer webrtcbin, libnice, opus, VP8 or python3-gi is missing: " +
                                                probe.errors);
        }
    }

    // Reads all of the peer's output so far until the predicate holds or the time is up.
    static bool ReadUntil(tavrin::test::ExternalProcess& peer, std::string* output,
                          const std::function<bool(const std::string&)>& done, std::chrono::milliseconds timeout) {
        // The output is replaced on each poll, so after a timeout it still holds the last reading,
        // which the callers print in their failure messages.
        return tavrin::test::WaitUntil(
            [&] {
                *output = peer.ReadOutput();
                return done(*output);
            },
            timeout);
    }

    static bool Contains(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }

    // The BUNDLE group line of a description followed by a space, or empty.
    static std::string BundleGroup(const std::string& text) {
        // The added space lets a mid be searched for as " mid " even when it comes last, while " 1
        // " does not match inside " 10 ". Without a group the result is empty and no mid is found
        // in it. A group line that ends the text without a line break is taken up to the end.
        const auto at = text.find("a=group:BUNDLE");
        return at == std::string::npos ? "" : text.substr(at, text.find_first_of("\r\n", at) - at) + " ";
    }

    // Shared by all three cases, while the connections made from it are locals of the loop body
    // and end with their case.
    LoopbackConnectionFixture f;
};

// The steps depend on each other: offer, answer, connect, receive, send, count. A failed ASSERT
// leaves the whole test, so the cases after it do not run; the trace names the case that failed.
TEST_F(WebrtcbinOffersToOurConnectionTest, WebrtcbinMediaReachesOurRemoteStreams) {
    struct Case {
        const char* name;
        // Reaches the script as sys.argv[1], which puts it into webrtcbin's bundle-policy.
        const char* bundlePolicy;
        // Removes webrtcbin's bundle-only lines from the offer before we read it: its video section,
        // with port 0, is then refused, and only the audio is carried.
        bool withoutBundleOnly;
    };
    // Under max-bundle the video section comes with port 0 and bundle-only.
    const Case cases[] = {{"max-compat", "max-compat", false},
                          {"max-bundle", "max-bundle", false},
                          {"a section refused by port 0", "max-bundle", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ours = f.CreatePeer(std::string("ours ") + c.name, DtlsTestIdentities::First());
        ASSERT_TRUE(ours->Built());
        // The origins are used by position further down: 0 publishes the audio, 1 the video. The
        // stream is added before the offer is applied, so our media is already there when the
        // answer is made.
        const auto media = f.LocalStream(kAudioSsrc, kVideoSsrc);
        ASSERT_EQ(media.origins.size(), 2u);
        ours->connection->AddStream(media.stream);

        tavrin::test::ExternalProcess peer({"/usr/bin/python3", "-c", kWebrtcbinOfferer, c.bundlePolicy});
        std::string output;
        // The script stops waiting for gathering after 10 s and prints its offer anyway, so 15 s
        // leaves room for starting the interpreter and the pipeline.
        ASSERT_TRUE(ReadUntil(
            peer, &output, [](const std::string& text) { return Contains(text, "END-OFFER"); }, 15s))
            << output;
        // libnice may warn on standard error (merged into the output) before the offer.
        const auto offerEnd = output.find("END-OFFER");
        // Searching backwards from the marker finds the last "v=0" before it, which skips whatever
        // was printed ahead of the description.
        const auto offerStart = output.rfind("v=0", offerEnd);
        ASSERT_NE(offerStart, std::string::npos) << output;
        std::string offerText = output.substr(offerStart, offerEnd - offerStart);
        // A host candidate on the loopback address shows that the script's call into the ICE agent
        // took effect. Without one the two sides would have no shared address to connect over.
        ASSERT_TRUE(Contains(offerText, "127.0.0.1") && Contains(offerText, "typ host")) << offerText;
        // Makes sure the cases differ as intended: if max-bundle gave no bundle-only line, the
        // third case would have nothing to remove and would repeat the second.
        ASSERT_EQ(Contains(offerText, "a=bundle-only"), std::string(c.bundlePolicy) == "max-bundle") << offerText;
        // Erases one line per pass, line break included so that no blank line stays behind, and
        // searches again from the start until none is left. For the other two cases the condition
        // is false at once and the offer stays as it came.
        for (size_t at = offerText.find("a=bundle-only\r\n"); c.withoutBundleOnly && at != std::string::npos;
             at = offerText.find("a=bundle-only\r\n")) {
            offerText.erase(at, std::string("a=bundle-only\r\n").size());
        }
        const auto offer = std::make_shared<RtcSessionDescription>();
        offer->type = RtcSdpType::kOffer;
        offer->sdp = f.sdp.Read(offerText);
        ASSERT_NE(offer->sdp, nullptr) << offerText;

        // Taken by each negotiation step below to report its reason for failing.
        std::string error;
        // The answer is made from the applied offer, and the answer is applied locally before the
        // peer gets to see it.
        ASSERT_TRUE(ours->SetRemoteDescription(offer, &error)) << error << "\n" << offerText;
        const auto answer = ours->CreateAnswer(&error);
        ASSERT_NE(answer, nullptr) << error;
        const auto answerText = f.sdp.Write(*answer->sdp).value_or("");
        // Active means that we open the DTLS handshake as the client. No section may say passive,
        // or the two sides would disagree about who starts.
        EXPECT_TRUE(Contains(answerText, "a=setup:active")) << answerText;
        EXPECT_FALSE(Contains(answerText, "a=setup:passive")) << answerText;
        // A refused section is answered with port 0 and leaves the BUNDLE group; the other is taken up.
        for (const auto& media : answer->sdp->GetSdpMedias()) {
            // Only the video section of the third case counts as refused. In the second case the
            // video is offered with port 0 too, but its bundle-only line makes it a section to
            // accept.
            const bool refused = c.withoutBundleOnly &&
                                 media->GetMediaLineValue()->GetMediaType() == protocol::sdp::SdpMediaValueType::kVideo;
            std::string mid;
            ASSERT_TRUE(protocol::sdp::SdpAccessHelper::TryGetMid(media, &mid)) << answerText;
            // Compares two booleans, so it fails both when a refused section keeps a port and when
            // an accepted one gets port 0.
            EXPECT_EQ(media->GetMediaLineValue()->GetPort().GetValue() == 0, refused) << answerText;
            // The answer may only group what the offer grouped. For a refused video whose mid is
            // in the offer's group this expects true && !true, that is, absent from ours.
            const bool offerBundles = Contains(BundleGroup(offerText), " " + mid + " ");
            EXPECT_EQ(Contains(BundleGroup(answerText), " " + mid + " "), offerBundles && !refused) << answerText;
        }
        ASSERT_TRUE(ours->SetLocalDescription(answer, &error)) << error << "\noffer:\n"
                                                               << offerText << "\nanswer:\n"
                                                               << answerText;

        // The script compares whole lines with the marker, so the line break in front keeps the
        // marker on its own line however the answer text ends.
        peer.WriteInput(answerText + "\nEND-ANSWER\n");
        // Waits for either verdict, so that a refusal fails on the next check right away, together
        // with webrtcbin's error text, and not after the full 10 s.
        ASSERT_TRUE(ReadUntil(
            peer, &output,
            [](const std::string& text) { return Contains(text, "ACCEPTED") || Contains(text, "REFUSED"); }, 10s))
            << output;
        ASSERT_TRUE(Contains(output, "ACCEPTED")) << "answer:\n" << answerText << "\npeer:\n" << output;
        // Covers our side; the next check covers webrtcbin's. Neither ends the test, so a failure
        // shows the state of both.
        EXPECT_TRUE(ours->WaitForReadyToReceiveRtp()) << output;
        // The full word matters: "connecting" is reported under the same prefix and does not match
        // "connected".
        EXPECT_TRUE(ReadUntil(
            peer, &output, [](const std::string& text) { return Contains(text, "STATE connection-state connected"); },
            10s))
            << "offer:\n"
            << offerText << "\nanswer:\n"
            << answerText << "\npeer:\n"
            << output;

        // One remote stream with a track per section taken up; webrtcbin's RTP comes out of each, in
        // order. A refused section has no track.
        const auto streams = ours->AddedStreams();
        // Has to hold before front() is called on the list; the track counts below protect the
        // later front() calls in the same way.
        ASSERT_EQ(streams.size(), 1u);
        const auto audioTracks = streams.front()->GetAudioTracks();
        const auto videoTracks = streams.front()->GetVideoTracks();
        ASSERT_EQ(audioTracks.size(), 1u);
        ASSERT_EQ(videoTracks.size(), c.withoutBundleOnly ? 0u : 1u);
        std::vector<std::unique_ptr<ReceivedRtp>> received;
        // Keeps audio before video and leaves out an empty list, so the refused case ends up with
        // one receiver instead of two.
        for (const auto& track : {audioTracks, videoTracks}) {
            if (!track.empty()) {
                received.push_back(std::make_unique<ReceivedRtp>(track.front()->GetIStream()));
            }
        }
        for (const auto& rtp : received) {
            // The video source makes 25 frames a second with at least one packet each, so 20
            // packets take about 0.8 s once media flows; the rest of the 10 s is margin.
            EXPECT_TRUE(rtp->WaitForCount(20, 10s)) << output;
            const auto numbers = rtp->SequenceNumbers();
            // Strictly rising numbers rule out duplicates as well as reordering, while gaps are
            // allowed. Starting at 1 keeps an empty or single-entry list out of the comparison.
            for (size_t i = 1; i < numbers.size(); ++i) {
                EXPECT_GT(numbers[i], numbers[i - 1]) << "out of order at " << i;
            }
        }

        // Our media the other way: a second of opus and VP8 packets, each track's counted by webrtcbin. A
        // refused section sends nothing.
        ASSERT_TRUE(ours->WaitForReadyToSendRtp()) << output;
        // The index serves as sequence number and scales the timestamp: 960 ticks are 20 ms at 48
        // kHz, 3000 are a thirtieth of a second at 90 kHz. The payload types 111 and 96 are those
        // of the script's offer. The last video timestamp, 3000 * 49 = 147000, no longer fits 16
        // bits, hence the unsigned factor.
        for (uint16_t index = 0; index < kPackets; ++index) {
            media.origins[0]->PublishRtpMessage(
                LoopbackConnectionFixture::RtpPayload(kAudioSsrc, 111, index, 960u * index, {0xf8, 0xff, 0xfe}));
            media.origins[1]->PublishRtpMessage(LoopbackConnectionFixture::RtpPayload(
                kVideoSsrc, 96, index, 3000u * index, {0x10, 0x00, 0x9d, 0x01, 0x2a, 0x10, 0x00, 0x10, 0x00}));
            std::this_thread::sleep_for(20ms);
        }
        // Gives the last packets time to pass through webrtcbin, because the script reads its
        // counters once, as soon as COUNT arrives.
        std::this_thread::sleep_for(200ms);
        peer.WriteInput("COUNT\n");
        ASSERT_TRUE(ReadUntil(
            peer, &output, [](const std::string& text) { return Contains(text, "END-COUNT"); }, 10s))
            << output;
        for (const char* kind : {"audio", "video"}) {
            const std::string prefix = std::string("RECEIVED ") + kind + " ";
            // The script prints 0 for a kind it never received, so the line is there for both
            // kinds, even when the video was refused.
            const auto at = output.find(prefix);
            ASSERT_NE(at, std::string::npos) << output;
            // Parsing stops at the first character that is no digit, so "RECEIVED audio 50"
            // followed by a line break gives 50.
            const int count = std::atoi(output.c_str() + at + prefix.size());
            if (c.withoutBundleOnly && std::string(kind) == "video") {
                EXPECT_EQ(count, 0) << output;
            } else {
                // webrtcbin makes a track's pad on its first packet; what comes before may be lost.
                EXPECT_GE(count, kPackets * 9 / 10) << kind << "\n" << output;
                // More than were published would mean that packets were duplicated or counted
                // under the wrong kind.
                EXPECT_LE(count, kPackets) << kind << "\n" << output;
            }
        }
        // Ends the script's last read, after which it stops the pipeline and its main loop and can
        // exit before the next case starts its own process.
        peer.WriteInput("DONE\n");
        peer.Wait(5s);
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
