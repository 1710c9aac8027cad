/*
 * Pins the default SDP sections and payload tables to exact expected values. The first two tests
 * have the defaults object from SdpTestObjects create a section builder, build the section and
 * have SdpTestWriter turn it into text lines, which are compared whole, so a line that is added,
 * lost or moved fails. The third test reads the static tables of SdpDefaults directly and needs no
 * builder. Changing a default payload type, extension or feedback line means changing the expected
 * lines here too.
 */
#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "ProtocolTest/SdpTestWriter.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using pipeline::MediaProtocol;
using tavrin::protocol::sdp::test::SdpTestWriter;
using Text = std::vector<std::string>;

// Joined below as std::string("a=extmap:3 ") + kAbsSendTime: one side has to be a std::string,
// because two character pointers cannot be added.
const char* const kAbsSendTime = "http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time";
const char* const kPlayoutDelay = "http://www.webrtc.org/experiments/rtp-hdrext/playout-delay";

// The order of the list is part of the expectation, since the result is compared line by line.
// FeedbackFor("100") gives five lines, from "a=rtcp-fb:100 nack" to "a=rtcp-fb:100 nack pli".
Text FeedbackFor(const std::string& payloadType) {
    Text lines;
    for (const char* feedback : {"nack", "ccm fir", "goog-remb", "tavrin-tmmbn", "nack pli"}) {
        lines.push_back("a=rtcp-fb:" + payloadType + " " + feedback);
    }
    return lines;
}

// Takes the first list by value, so it can grow and be returned without touching the caller's
// list. The lines of b follow those of a, so the argument order is the line order.
Text Join(Text a, const Text& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class SdpDefaultsTest : public ::testing::Test {
protected:
    Text DefaultSection(SdpMediaValueType type) {
        const auto builder = objects_.defaults->CreateDefaultSdpMedia(type);
        // An EXPECT rather than an ASSERT, because gtest's ASSERT macros return without a value
        // and cannot be used in a function that returns Text. A section made on its own has index
        // 0.
        EXPECT_EQ(builder->GetIndexInParentSdp(), 0u);
        return SdpTestWriter::WriteLines(*builder->BuildSdpMedia());
    }

    tavrin::protocol::sdp::test::SdpTestObjects objects_;
};

TEST_F(SdpDefaultsTest, DefaultSectionsLineByLine) {
    // Closes the sections that have no extmap, fmtp or feedback lines. Audio and video spell the
    // same three lines out, because more lines follow them there.
    const Text transport = {"a=x-sdp-origination:default", "a=rtcp-mux", "a=setup:actpass"};
    struct Case {
        SdpMediaValueType type;
        Text lines;
    } cases[] = {
        {SdpMediaValueType::kAudio,
         {"m=audio 1 RTP/AVPF 111 0", "a=rtpmap:111 opus/48000/2", "a=rtpmap:0 PCMU/8000",
          "a=x-sdp-origination:default", "a=rtcp-mux", "a=setup:actpass", "a=fmtp:111 minptime=10", "a=maxptime:60",
          "a=extmap:1 urn:ietf:params:rtp-hdrext:ssrc-audio-level", std::string("a=extmap:3 ") + kAbsSendTime,
          std::string("a=extmap:5 ") + kPlayoutDelay, "a=extmap:8 ext-marker"}},
        {SdpMediaValueType::kVideo,
         Join(Join({"m=video 1 RTP/AVPF 100 101 116 117", "a=rtpmap:100 VP8/90000", "a=rtpmap:101 H264/90000",
                    "a=rtpmap:116 red/90000", "a=rtpmap:117 ulpfec/90000",
                    "a=fmtp:101 profile-level-id=42c02a;packetization-mode=1;level-asymmetry-allowed=1",
                    "a=x-sdp-origination:default", "a=rtcp-mux", "a=setup:actpass",
                    "a=extmap:2 urn:ietf:params:rtp-hdrext:toffset", std::string("a=extmap:3 ") + kAbsSendTime,
                    std::string("a=extmap:5 ") + kPlayoutDelay, "a=extmap:8 ext-marker"},
                   FeedbackFor("100")),
              FeedbackFor("101"))},
        {SdpMediaValueType::kApplication,
         Join({"m=application 1 RTP/AVPF 120", "a=rtpmap:120 tavrin-data/90000"}, transport)},
        {SdpMediaValueType::kText, Join({"m=text 1 RTP/AVPF"}, transport)},
        {SdpMediaValueType::kMessage, Join({"m=message 1 RTP/AVPF"}, transport)},
        {SdpMediaValueType::kUnknown, Join({"m=unknown 1 RTP/AVPF"}, transport)},
    };
    // For text, message and unknown the m= line ends after RTP/AVPF, as those kinds have no
    // default formats. In the video section feedback is expected for 100 and 101 but not for red
    // and ulpfec.
    for (const auto& c : cases) {
        EXPECT_EQ(DefaultSection(c.type), c.lines) << c.type;
    }
}

TEST_F(SdpDefaultsTest, SectionForChosenFormats) {
    // Unsupported formats are skipped; the fmtp and feedback follow the formats that are listed.
    const auto h264Only = objects_.defaults->CreateDefaultSdpMedia(
        SdpMediaValueType::kVideo, {MediaProtocol::kI420, MediaProtocol::kH264}, SdpDefaults::kVideoPayloadTypes);
    // kI420 comes first in the request but leaves no trace: the m= line lists 101 alone, with one
    // rtpmap, one fmtp and one block of feedback. The extmap lines are the same as in the full
    // video section.
    EXPECT_EQ(SdpTestWriter::WriteLines(*h264Only->BuildSdpMedia()),
              Join({"m=video 1 RTP/AVPF 101", "a=rtpmap:101 H264/90000",
                    "a=fmtp:101 profile-level-id=42c02a;packetization-mode=1;level-asymmetry-allowed=1",
                    "a=x-sdp-origination:default", "a=rtcp-mux", "a=setup:actpass",
                    "a=extmap:2 urn:ietf:params:rtp-hdrext:toffset", std::string("a=extmap:3 ") + kAbsSendTime,
                    std::string("a=extmap:5 ") + kPlayoutDelay, "a=extmap:8 ext-marker"},
                   FeedbackFor("101")));

    try {
        // The audio table has no payload type for H264, so the call has to throw instead of
        // leaving the format out as it does for kI420.
        objects_.defaults->CreateDefaultSdpMedia(SdpMediaValueType::kVideo, {MediaProtocol::kH264},
                                                 SdpDefaults::kAudioPayloadTypes);
        // Reached when nothing was thrown. FAIL() records the failure and returns from the test.
        FAIL() << "no entry for H264";
    } catch (const system::TavrinException& exception) {
        // Searches within the message, so text around the expected sentence does not matter.
        EXPECT_NE(std::string(exception.what())
                      .find("mediaProtocolToPayloadTypes must contain an entry for payload type [H264]"),
                  std::string::npos);
    }
}

TEST_F(SdpDefaultsTest, PayloadTypeTables) {
    // An empty payloadType means that the protocol must have no entry, and the row's clock rate
    // and channels are then not compared, as with kVp9. kPcm and kPcmu share payload type 0, so a
    // payload type does not identify one protocol.
    struct Case {
        MediaProtocol protocol;
        boost::optional<SdpRtpPayloadType> payloadType;
        uint32_t clockRate;
        boost::optional<uint32_t> channels;
    } cases[] = {
        {MediaProtocol::kOpus, 111u, 48000, 2u},
        {MediaProtocol::kPcm, 0u, 8000, boost::none},
        {MediaProtocol::kPcmu, 0u, 8000, boost::none},
        {MediaProtocol::kMp4aLatm, 96u, 48000, boost::none},
        {MediaProtocol::kNv12, 106u, 90000, boost::none},
        {MediaProtocol::kI420, 105u, 90000, boost::none},
        {MediaProtocol::kTavrinData, 120u, 90000, boost::none},
        {MediaProtocol::kVp9, boost::none, 0, boost::none},
    };
    for (const auto& c : cases) {
        const auto entry = SdpDefaults::TryGetPayloadTypeStructForMediaProtocol(c.protocol);
        // An ASSERT, because the checks below dereference both optionals and must not run when
        // just one of them is set.
        ASSERT_EQ(entry.has_value(), c.payloadType.has_value()) << c.protocol;
        if (entry) {
            EXPECT_EQ(entry->payloadType, *c.payloadType) << c.protocol;
            EXPECT_EQ(entry->clockRate, c.clockRate) << c.protocol;
            EXPECT_EQ(entry->channels, c.channels) << c.protocol;
        }
    }
    EXPECT_EQ(SdpDefaults::kSupportedMediaProtocols.size(), 7u);
    // These four have an entry in the table above and still must not count as supported: having a
    // payload type is not enough.
    for (const auto protocol :
         {MediaProtocol::kPcm, MediaProtocol::kI420, MediaProtocol::kNv12, MediaProtocol::kMp4aLatm}) {
        EXPECT_EQ(SdpDefaults::kSupportedMediaProtocols.count(protocol), 0u) << protocol;
    }
    EXPECT_EQ(SdpDefaults::kDefaultProtocols.size(), 3u);
    // The order counts here as well: opus before PCMU gives the "111 0" of the default audio m=
    // line.
    EXPECT_EQ(SdpDefaults::kDefaultProtocols.at(SdpMediaValueType::kAudio),
              (std::vector<MediaProtocol>{MediaProtocol::kOpus, MediaProtocol::kPcmu}));
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
