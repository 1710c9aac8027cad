/*
 * Checks that aiortc accepts our answer to an offer it has just generated. Each case starts a
 * Python child that prints its offer up to an END-OFFER line and then blocks on its input until
 * the answer arrives. The offer therefore has to be read and parsed before the answer is built,
 * and the verdict comes last.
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

// Makes a live offer (opus and VP8 with rtx and extmap, BUNDLE, a data channel, the directions
// given as arguments), prints it, reads our answer and hands it to setRemoteDescription.
constexpr char kAiortcPeer[] = R"PY(
import asyncio, sys
from aiortc import RTCPeerConnection, RTCSessionDescription

async def main(directions):
    pc = RTCPeerConnection()
    for kind, direction in zip(("audio", "video"), directions):
        pc.addTransceiver(kind, direction=direction)
    pc.createDataChannel("chat")
    await pc.setLocalDescription(await pc.createOffer())
    print(pc.localDescription.sdp, flush=True)
    print("END-OFFER", flush=True)
    lines = []
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line or line.strip() == "END-ANSWER":
            break
        lines.append(line.rstrip("\r\n"))
    try:
        await pc.setRemoteDescription(RTCSessionDescription(sdp="\r\n".join(lines) + "\r\n", type="answer"))
        print("ACCEPTED", pc.signalingState, flush=True)
        code = 0
    except Exception as error:
        print("REFUSED", type(error).__name__, error, flush=True)
        code = 1
    await pc.close()
    return code

sys.exit(asyncio.run(main(sys.argv[1:3])))
)PY";

class AnswerToAiortcTest : public ::testing::Test {
protected:
    // The import is tried in a separate process, so a host without the module is recognised by a
    // nonzero exit code before a peer is started.
    void SetUp() override {
        const auto probe = tavrin::test::ExternalProcess::Run({"/usr/bin/python3", "-c", "import aiortc"});
        if (probe.exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-aiortc is not installed: " + probe.errors);
        }
    }

    WebrtcSdpBuilderFixture fixture_;
};

TEST_F(AnswerToAiortcTest, AiortcAcceptsOurAnswerToItsOffer) {
    // The directions are those of the peer. A video "sendonly" means that aiortc sends and we can
    // receive.
    struct Case {
        const char* audio;
        const char* video;
        bool sendAudio;
    };
    // Receiving both, sending audio into a sendrecv section, and an offer that only receives video.
    const Case cases[] = {
        {"sendrecv", "sendonly", false}, {"sendrecv", "sendrecv", true}, {"sendonly", "recvonly", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.audio) + "/" + c.video);
        // A new process is needed for each case, since the script makes one offer, reads one
        // answer and exits. The two directions arrive as sys.argv[1:3].
        tavrin::test::ExternalProcess peer({"/usr/bin/python3", "-c", kAiortcPeer, c.audio, c.video});
        LiveOfferExchange exchange(peer);
        const std::string offerText = exchange.ReadOffer();
        // A failed ASSERT leaves the whole test, so later cases do not run; the peer's output is
        // added to show why no offer came.
        ASSERT_FALSE(offerText.empty()) << exchange.Output();
        const auto offer = fixture_.codec.Read(offerText);
        ASSERT_NE(offer, nullptr) << offerText;
        // The three identifiers stand for audio, video and the data channel, in the order the
        // script adds them. The answer has to keep the same group.
        EXPECT_NE(offerText.find("a=group:BUNDLE 0 1 2"), std::string::npos);

        const std::string answer = LiveOfferExchange::Answer(fixture_, offer, c.sendAudio);
        ASSERT_FALSE(answer.empty());
        EXPECT_NE(answer.find("a=group:BUNDLE 0 1 2"), std::string::npos) << answer;

        exchange.ExpectAccepted(answer);
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
