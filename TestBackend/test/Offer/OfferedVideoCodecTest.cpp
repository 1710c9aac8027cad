#include "OfferedVideoCodec.h"

#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

// A backend offer as the stack writes it: two video codecs with redundancy and FEC, and audio.
const char* const kOffer =
    "v=0\r\n"
    "o=- 1 1 IN IP4 127.0.0.1\r\n"
    "s=-\r\n"
    "t=0 0\r\n"
    "m=audio 1 RTP/AVPF 111 0\r\n"
    "a=rtpmap:111 opus/48000/2\r\n"
    "a=rtpmap:0 PCMU/8000\r\n"
    "a=fmtp:111 minptime=10\r\n"
    "m=video 1 RTP/AVPF 100 101 116 117\r\n"
    "a=rtpmap:100 VP8/90000\r\n"
    "a=rtpmap:101 H264/90000\r\n"
    "a=rtpmap:116 red/90000\r\n"
    "a=rtpmap:117 ulpfec/90000\r\n"
    "a=fmtp:101 profile-level-id=42c02a;packetization-mode=1;level-asymmetry-allowed=1\r\n"
    "a=rtcp-fb:100 nack\r\n"
    "a=rtcp-fb:100 nack pli\r\n"
    "a=rtcp-fb:101 nack\r\n"
    "a=rtcp-fb:101 nack pli\r\n"
    "a=sendonly\r\n";

// Each line the narrowed offer must hold, and each it must not.
TEST(OfferedVideoCodecTest, AVideoSectionKeepsOneCodecWithRedundancyAndFec) {
    struct Case {
        const char* codec;
        std::vector<std::string> kept;
        std::vector<std::string> dropped;
    };
    const std::vector<Case> cases = {
        {"H264",
         {"m=video 1 RTP/AVPF 101 116 117\r\n", "a=rtpmap:101 H264/90000\r\n", "a=fmtp:101 profile-level-id",
          "a=rtcp-fb:101 nack pli\r\n", "a=rtpmap:116 red/90000\r\n", "m=audio 1 RTP/AVPF 111 0\r\n",
          "a=fmtp:111 minptime=10\r\n"},
         {"VP8", "a=rtcp-fb:100"}},
        {"vp8",
         {"m=video 1 RTP/AVPF 100 116 117\r\n", "a=rtpmap:100 VP8/90000\r\n", "a=rtcp-fb:100 nack\r\n",
          "a=rtpmap:117 ulpfec/90000\r\n", "a=sendonly\r\n"},
         {"H264", "a=fmtp:101", "a=rtcp-fb:101"}},
    };
    const protocol::sdp::test::SdpCodecTestSupport support;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.codec);
        const std::string narrowed = OfferedVideoCodec::Narrow(kOffer, test.codec);
        for (const auto& line : test.kept) {
            EXPECT_NE(narrowed.find(line), std::string::npos) << line << " in\n" << narrowed;
        }
        for (const auto& text : test.dropped) {
            EXPECT_EQ(narrowed.find(text), std::string::npos) << text << " in\n" << narrowed;
        }
        // Still a description the SDK reads.
        EXPECT_TRUE(support.Read(narrowed)) << narrowed;
    }
    // A codec the offer does not hold leaves nothing to answer.
    EXPECT_THROW(OfferedVideoCodec::Narrow(kOffer, "VP9"), std::invalid_argument);
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
