#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "WebrtcTest/StreamTestServices.h"

#include "../OfferAnswer/WebrtcSdpBuilderFixture.h"

#include <gtest/gtest.h>

#include <chrono>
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
    void SetUp() override {
        const auto probe = tavrin::test::ExternalProcess::Run({"/usr/bin/python3", "-c", "import aiortc"});
        if (probe.exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-aiortc is not installed: " + probe.errors);
        }
    }

    WebrtcSdpBuilderFixture fixture_;
};

TEST_F(AnswerToAiortcTest, AiortcAcceptsOurAnswerToItsOffer) {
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
        tavrin::test::ExternalProcess peer({"/usr/bin/python3", "-c", kAiortcPeer, c.audio, c.video});
        std::string output;
        ASSERT_TRUE(tavrin::test::WaitUntil(
            [&] {
                output += peer.ReadOutput();
                return output.find("END-OFFER") != std::string::npos;
            },
            std::chrono::seconds(20)))
            << output;
        const std::string offerText = output.substr(0, output.find("END-OFFER"));
        const auto offer = fixture_.codec.Read(offerText);
        ASSERT_NE(offer, nullptr) << offerText;
        EXPECT_NE(offerText.find("a=group:BUNDLE 0 1 2"), std::string::npos);

        auto builder = fixture_.NewBuilder();
        RtcOfferOptions options;
        options.offerToReceiveAudio = 1;
        options.offerToReceiveVideo = 1;
        builder->SetOptions(std::make_shared<RtcOfferOptions>(options));
        builder->SetOfferSdp(offer);
        if (c.sendAudio) {
            StreamTestServices services;
            builder->AddLocalStreamSdpMedia(
                services
                    .Read(StreamTestServices::SessionLines() +
                          "m=audio 9 RTP/SAVPF 111\na=rtpmap:111 opus/48000/2\na=sendonly\na=ssrc:777 cname:ours\n")
                    ->GetSdpMedias()
                    .front());
        }
        const std::string answer = fixture_.Generate(*builder);
        ASSERT_FALSE(answer.empty());
        EXPECT_NE(answer.find("a=group:BUNDLE 0 1 2"), std::string::npos) << answer;

        peer.WriteInput(answer + "\nEND-ANSWER\n");
        const int exitCode = peer.Wait(std::chrono::seconds(20));
        output += peer.ReadOutput();
        EXPECT_EQ(exitCode, 0) << "offer:\n" << offerText << "\nanswer:\n" << answer << "\npeer:\n" << output;
        EXPECT_NE(output.find("ACCEPTED stable"), std::string::npos) << output;
    }
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
