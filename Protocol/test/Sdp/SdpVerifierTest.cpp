/*
 * Reads SDP texts through the codec, hands them to SdpVerifier and compares the exact error text
 * with the expected one. Verify does both steps and folds the outcome into one string, empty for a
 * pass, so a table row needs just a name, a text and an error. Rows are put together from a
 * session header and media sections, and neighbouring rows often differ in a single line, which
 * shows what tips the verdict. Separate tests cover the shared fixtures and a null description.
 */
#include "Protocol/Sdp/SdpVerifier.h"

#include "ProtocolTest/SdpCodecTestSupport.h"
#include "ProtocolTest/SdpFixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {
namespace {

// Whatever a case appends before the first m= line is still session level, such as a=group, or the
// a=sendrecv that does not count as a direction for the section after it.
const std::string kHeader = "v=0\no=- 1 1 IN IP4 127.0.0.1\ns=-\nt=0 0\n";

// `formats` brings its own leading space, so " 96 97" gives "SAVPF 96 97" and an empty string
// gives an m= line without formats. Each line in `lines` must end in a newline, or the next
// section would run into it.
std::string Section(const std::string& formats, const std::string& lines) {
    return "m=video 9 UDP/TLS/RTP/SAVPF" + formats + "\n" + lines;
}

class SdpVerifierTest : public ::testing::Test {
protected:
    // The verifier's answer: empty when the description passes.
    std::string Verify(const std::string& text) const {
        const auto sdp = support_.Read(text);
        // A fatal ASSERT would not compile here, because it returns without a value. After
        // unreadable text the null goes on to VerifySdp, which refuses it.
        EXPECT_NE(sdp, nullptr) << text;
        // The marker shows whether VerifySdp wrote to the string: after a pass it must still read
        // "untouched", after a refusal it must have been replaced.
        std::string error = "untouched";
        const bool verified = verifier_.VerifySdp(sdp, &error);
        EXPECT_EQ(verified, error == "untouched") << error;
        return verified ? std::string() : error;
    }

    const SdpCodecTestSupport support_;
    const SdpVerifier verifier_{std::make_shared<logging::Logger>("SdpVerifierTest", boost::none, false)};
};

// Two sending sections may share payload type 96 when both name SSRCs and these differ, as 1234
// and 5678 do; no SSRCs, SSRCs on one side only, or one common SSRC is refused. Formats without an
// rtpmap are listed in numeric order, so 98 96 97 is reported as [96, 97, 98]. Bad rtcp-fb entries
// of one section, 98 and 99, are joined into one error, and the 100 in the section after it is not
// reported.
TEST_F(SdpVerifierTest, EachStageRefusesWhatItChecks) {
    const std::string crypto1 = "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:keyA\n";
    // Same tag and suite as crypto1 but another key. An accepted row pairs tags 1 and 2 under
    // keyA, so it is not the tag that makes two cryptos overlap.
    const std::string crypto2 = "a=crypto:1 AES_CM_128_HMAC_SHA1_80 inline:keyB\n";
    const std::string candidate = "a=candidate:1 1 udp 5 192.0.2.1 5000 typ host\n";
    // Differs from `candidate` only in the port, 5002 against 5000, which is enough for the two
    // sections not to overlap and so to need no common crypto.
    const std::string other = "a=candidate:1 1 udp 5 192.0.2.1 5002 typ host\n";
    const std::string map96 = "a=rtpmap:96 VP8/90000\n";
    const struct {
        const char* name;
        std::string text;
        // Compared as a whole, so a change of wording or list order in the verifier fails the row.
        std::string error;
    } cases[] = {
        {"no sections", kHeader, ""},
        {"shared candidate, shared crypto",
         kHeader + Section(" 96", "a=recvonly\n" + map96 + candidate + crypto1) +
             Section(" 96", "a=recvonly\n" + map96 + candidate + "a=crypto:2 AES_CM_128_HMAC_SHA1_80 inline:keyA\n"),
         ""},
        {"shared candidate, other cryptos",
         kHeader + Section(" 96", "a=recvonly\n" + map96 + candidate + crypto1) +
             Section(" 96", "a=recvonly\n" + map96 + candidate + crypto2),
         "There are overlapping candidates but no overlapping cryptos"},
        {"shared candidate, crypto on one side",
         kHeader + Section(" 96", "a=recvonly\n" + map96 + candidate + crypto1) +
             Section(" 96", "a=recvonly\n" + map96 + candidate),
         "There are overlapping candidates but no overlapping cryptos"},
        {"other candidates, other cryptos",
         kHeader + Section(" 96", "a=recvonly\n" + map96 + candidate + crypto1) +
             Section(" 96", "a=recvonly\n" + map96 + other + crypto2),
         ""},
        {"shared candidate, no cryptos",
         kHeader + Section(" 96", "a=recvonly\n" + map96 + candidate) +
             Section(" 96", "a=recvonly\n" + map96 + candidate),
         ""},
        {"format without rtpmap", kHeader + Section(" 96 97", "a=sendrecv\na=ssrc:1 cname:a\n" + map96),
         "The following media formats in the media line did not have an rtp map entry [97]"},
        {"no rtpmap at all", kHeader + Section(" 98 96 97", "a=recvonly\n"),
         "The following media formats in the media line did not have an rtp map entry [96, 97, 98]"},
        {"rtpmap without direction", kHeader + Section(" 96", map96), "Unable to get send/recv type"},
        {"no formats, no direction", kHeader + Section("", ""), "Unable to get send/recv type"},
        {"direction at session level only", kHeader + "a=sendrecv\n" + Section(" 96", map96),
         "Unable to get send/recv type"},
        {"sendonly and recvonly is sending",
         kHeader + Section(" 96", "a=sendonly\na=recvonly\n" + map96) + Section(" 96", "a=sendonly\n" + map96),
         "Payload type [96] exists across multiple media sections that don't contain SSRCs"},
        {"receiving sections may share",
         kHeader + Section(" 96", "a=recvonly\n" + map96) + Section(" 96", "a=inactive\n" + map96), ""},
        {"sources first, then none",
         kHeader + Section(" 96", "a=sendonly\na=ssrc:1 cname:a\n" + map96) + Section(" 96", "a=sendonly\n" + map96),
         "Payload type [96] exists across multiple media sections where at least one section doesn't contain "
         "SSRCs and at least one section does"},
        {"none first, then sources",
         kHeader + Section(" 96", "a=sendonly\n" + map96) + Section(" 96", "a=sendonly\na=ssrc:1 cname:a\n" + map96),
         "Payload type [96] exists across multiple media sections where at least one section doesn't contain "
         "SSRCs and at least one section does"},
        {"shared source",
         kHeader + Section(" 96", "a=sendrecv\na=ssrc:1234 cname:a\n" + map96) +
             Section(" 96", "a=sendrecv\na=ssrc:1234 cname:b\n" + map96),
         "A payload type [96] is shared across medias that share SSRC [1234]"},
        {"other sources",
         kHeader + Section(" 96", "a=sendrecv\na=ssrc:1234 cname:a\n" + map96) +
             Section(" 96", "a=sendrecv\na=ssrc:5678 cname:b\n" + map96),
         ""},
        {"rtcp-fb for the wildcard", kHeader + Section(" 96", "a=recvonly\n" + map96 + "a=rtcp-fb:* nack\n"), ""},
        {"rtcp-fb for other formats",
         kHeader + Section(" 96", "a=recvonly\n" + map96 + "a=rtcp-fb:98 nack\na=rtcp-fb:99 nack\n") +
             Section(" 96", "a=recvonly\n" + map96 + "a=rtcp-fb:100 nack\n"),
         "An RtcpFb entry is trying to map a value [98] that doesn't exist in the (m=) media line, An RtcpFb "
         "entry is trying to map a value [99] that doesn't exist in the (m=) media line"},
        {"fmtp for another format", kHeader + Section(" 96", "a=recvonly\n" + map96 + "a=fmtp:97 apt=96\n"),
         "An Fmtp entry is trying to map a value [97] that doesn't exist in the (m=) media line"},
        {"unknown encoding passes", kHeader + Section(" 96", "a=recvonly\na=rtpmap:96 AV1X/90000\n"), ""},
        {"data channel without rtpmap or direction",
         kHeader + Section(" 96", "a=sendrecv\n" + map96) + "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\n", ""},
        {"old data channel", kHeader + "m=application 9 DTLS/SCTP 5000\na=sctpmap:5000 webrtc-datachannel 1024\n", ""},
        // RFC 8843: a mid names one section
        {"bundled sections with their own mids",
         kHeader + "a=group:BUNDLE 0 1\n" + Section(" 96", "a=mid:0\na=recvonly\n" + map96) +
             Section(" 96", "a=mid:1\na=recvonly\n" + map96),
         ""},
        {"two sections with one mid",
         kHeader + "a=group:BUNDLE 0 0\n" + Section(" 96", "a=mid:0\na=recvonly\n" + map96) +
             Section(" 96", "a=mid:0\na=recvonly\n" + map96),
         "The mid [0] names more than one media section"},
        {"a media section and a data channel with one mid",
         kHeader + Section(" 96", "a=mid:audio\na=recvonly\n" + map96) +
             "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\na=mid:audio\n",
         "The mid [audio] names more than one media section"},
        {"mids that differ only in case",
         kHeader + Section(" 96", "a=mid:a\na=recvonly\n" + map96) + Section(" 96", "a=mid:A\na=recvonly\n" + map96),
         ""},
        {"sections without mids",
         kHeader + Section(" 96", "a=recvonly\n" + map96) + Section(" 96", "a=recvonly\n" + map96), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Verify(c.text), c.error);
    }
}

TEST_F(SdpVerifierTest, BrowserFixturesPass) {
    // A rule added to the verifier must still let these texts through; the trace names the fixture
    // that was refused.
    for (const SdpFixture* fixture : SdpFixtures::All()) {
        SCOPED_TRACE(fixture->name);
        EXPECT_EQ(Verify(fixture->text), "");
    }
}

TEST_F(SdpVerifierTest, AMissingDescriptionFails) {
    std::string error;
    // The string starts empty, so finding text in it proves that a reason was written; the wording
    // is left open.
    EXPECT_FALSE(verifier_.VerifySdp(nullptr, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
