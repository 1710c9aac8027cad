/*
 * Checks the session description generated from user media options, as text and as read back by
 * the reader. GenerateSdp() hands its text to the fixture's reader, which keeps it; the tests
 * fetch that text, replace the values that differ between runs with placeholders and compare it
 * line by line. Further tests cover a reader that refuses the text and the printed names of two
 * enumerations used in descriptions. GetLastText() has to be read after the GenerateSdp() call it
 * belongs to.
 */
#include "UserMediaFixture.h"

#include "CommonTest/FailureOf.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaFormatParameterType.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Sdk/Kovra/DeviceConstraint.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using tavrin::kovra::AudioChannelLayout;
using tavrin::kovra::ConstraintType;
using tavrin::kovra::DeviceCapability;
using tavrin::kovra::DeviceConstraint;
using tavrin::kovra::MediaTrackOptions;
using tavrin::kovra::UserMediaOptions;

// Builds one half of UserMediaOptions; the cases below list the audio track first and the video
// track second.
MediaTrackOptions Track(bool enabled, tavrin::kovra::DeviceCapabilityConstraints constraints = {}) {
    MediaTrackOptions options;
    options.enabled = enabled;
    options.capabilityConstraints = std::move(constraints);
    return options;
}

// The text with its drawn values replaced by "<cname>", "<ssrcN>" and "<labelN>" (N counting the
// media sections from 1) and the build's version by "<version>", after checking their forms: one
// cname of 16 letters and digits, an SSRC per section shared by its two lines, a version-4 UUID as label.
std::string WithPlaceholders(const std::string& text) {
    const std::regex cnameLine("a=ssrc:([0-9]+) cname:(.*)\n");
    const std::regex labelLine("a=ssrc:([0-9]+) label:(.*)\n");
    const std::regex alphaNumeric16("[0-9A-Za-z]{16}");
    const std::regex uuid4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    std::string result = text;
    // Filled in order of appearance, so the entry at index 0 belongs to section 1. The label lines
    // are matched to it by position.
    std::vector<std::string> ssrcs;
    std::string cname;
    // The iterators point into text, which is why replacements go to the separate copy in result.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), cnameLine); it != std::sregex_iterator(); ++it) {
        ssrcs.push_back((*it)[1]);
        const std::string lineCname = (*it)[2];
        EXPECT_TRUE(std::regex_match(lineCname, alphaNumeric16)) << lineCname;
        // The first cname becomes the one the later lines are compared with.
        if (cname.empty()) {
            cname = lineCname;
        }
        EXPECT_EQ(lineCname, cname) << "one cname for the whole description";
    }
    size_t section = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), labelLine); it != std::sregex_iterator(); ++it) {
        const std::string label = (*it)[2];
        EXPECT_TRUE(std::regex_match(label, uuid4)) << label;
        EXPECT_LT(section, ssrcs.size());
        // Repeats the check above because EXPECT_LT does not leave the function, and the ASSERT
        // forms cannot be used in a function that returns a value.
        if (section < ssrcs.size()) {
            EXPECT_EQ((*it)[1], ssrcs[section]) << "label line of section " << section + 1;
        }
        // The counter goes up here, after the comparison, so the first label becomes "<label1>".
        // The label can serve as a pattern as it stands, since hex digits and hyphens have no
        // special meaning there.
        const std::string placeholder = "<label" + std::to_string(++section) + ">";
        result = std::regex_replace(result, std::regex(label), placeholder);
    }
    for (size_t i = 0; i < ssrcs.size(); ++i) {
        // The trailing space ends the number: without it, SSRC 12 would also match the beginning
        // of 123. Both lines of a section are replaced at once.
        result = std::regex_replace(result, std::regex("a=ssrc:" + ssrcs[i] + " "),
                                    "a=ssrc:<ssrc" + std::to_string(i + 1) + "> ");
    }
    if (!cname.empty()) {
        result = std::regex_replace(result, std::regex("cname:" + cname), "cname:<cname>");
    }
    const std::string version = buildinfo::BuildInfo::GetBuildInfo()->GetVersion();
    // Plain search instead of a pattern, since a version may hold dots, which match any character
    // in a regular expression. An empty version would be found at each position and never end the
    // loop, hence the check.
    for (size_t at = result.find(version); !version.empty() && at != std::string::npos; at = result.find(version, at)) {
        result.replace(at, version.size(), "<version>");
    }
    return result;
}

// The last number of the "m=" line is the payload type that the rtpmap and fmtp lines repeat: 2
// for audio here and 1 for video below.
const char* const kAudioSection =
    "m=audio 101 RTP/AVPF 2\n"
    "a=mid:audio\n"
    "a=x-sdp-origination:get-user-media\n";
const char* const kVideoSection =
    "m=video 100 RTP/AVPF 1\n"
    "a=mid:video\n"
    "a=x-sdp-origination:get-user-media\n";

// The number counts sections, not kinds: video is section 1 when it stands alone and section 2
// after audio.
std::string SourceLines(int section) {
    const std::string n = std::to_string(section);
    return "a=ssrc:<ssrc" + n + "> cname:<cname>\n" + "a=ssrc:<ssrc" + n + "> label:<label" + n + ">\n" +
           "a=x-origin-tool:tavrin <version>\n"
           "a=x-origin\n";
}

class UserMediaSdpTest : public UserMediaFixture {};

// The expected texts are exact, so a changed, missing or reordered line fails.
TEST_F(UserMediaSdpTest, WritesTheDescriptionLineByLineAndOurReaderReadsIt) {
    const auto userMedia = Build();
    struct Case {
        const char* what;
        UserMediaOptions options;
        std::string expected;
        std::vector<pipeline::MediaProtocol> protocols;
    };
    const std::string tool = "a=tool:tavrin <version>\n";
    // In the case with both tracks the id "mic;1;" is written as "mic1", because a semicolon
    // separates fmtp parameters. It also wins over the exact "other" merely by coming first.
    // Stereo shows as the final 2 in "PCM/48000/2". Video is announced as NV12 except for the
    // MPEG-TS socket device, which is announced as H264.
    const Case cases[] = {
        {"audio only",
         {Track(true), Track(false)},
         tool + kAudioSection +
             "a=rtpmap:2 PCM/48000/1\n"
             "a=sendonly\n"
             "a=fmtp:2 sfreq=48000\n"
             "a=x-playout-delay:0\n" +
             SourceLines(1),
         {pipeline::MediaProtocol::kPcm}},
        {"video only",
         {Track(false), Track(true)},
         tool + kVideoSection +
             "a=rtpmap:1 NV12/90000\n"
             "a=sendonly\n"
             "a=fmtp:1 fps=30\n"
             "a=x-playout-delay:0\n" +
             SourceLines(1),
         {pipeline::MediaProtocol::kNv12}},
        {"both, stereo, device ids with semicolons, the first constraint used whatever its kind",
         {Track(true, {{DeviceCapability::DeviceId,
                        {DeviceConstraint(ConstraintType::Ideal, std::string("mic;1;")),
                         DeviceConstraint(ConstraintType::Exact, std::string("other"))}},
                       {DeviceCapability::AudioChannelLayout,
                        {DeviceConstraint(ConstraintType::Exact, AudioChannelLayout::Stereo)}}}),
          Track(true, {{DeviceCapability::DeviceId,
                        {DeviceConstraint(ConstraintType::Exact, std::string("Synthetic#syntheticVideo"))}}})},
         tool + kAudioSection +
             "a=rtpmap:2 PCM/48000/2\n"
             "a=sendonly\n"
             "a=fmtp:2 sfreq=48000; x-tavrin-source-device-id=mic1\n"
             "a=x-playout-delay:0\n" +
             SourceLines(1) + kVideoSection +
             "a=rtpmap:1 NV12/90000\n"
             "a=sendonly\n"
             "a=fmtp:1 fps=30; x-tavrin-source-device-id=Synthetic#syntheticVideo\n"
             "a=x-playout-delay:0\n" +
             SourceLines(2),
         {pipeline::MediaProtocol::kPcm, pipeline::MediaProtocol::kNv12}},
        {"the MPEG-TS socket video device",
         {Track(false),
          Track(true, {{DeviceCapability::DeviceId,
                        {DeviceConstraint(ConstraintType::Ideal, std::string("MpegTsSocket#mpegTsSocketVideo"))}}})},
         tool + kVideoSection +
             "a=rtpmap:1 H264/90000\n"
             "a=sendonly\n"
             "a=fmtp:1 fps=30; x-tavrin-source-device-id=MpegTsSocket#mpegTsSocketVideo\n"
             "a=x-playout-delay:0\n" +
             SourceLines(1),
         {pipeline::MediaProtocol::kH264}},
    };
    for (const auto& c : cases) {
        const auto sdp = userMedia->GenerateSdp(c.options, info_);
        ASSERT_TRUE(sdp) << c.what;
        EXPECT_EQ(WithPlaceholders(reader_->GetLastText()), c.expected) << c.what;
        // Read back: one section per enabled track, each with the format it announces.
        ASSERT_EQ(sdp->GetSdpMedias().size(), c.protocols.size()) << c.what;
        // Sections and expected protocols share the index, audio before video; the size check
        // above keeps both accesses in range.
        for (size_t i = 0; i < c.protocols.size(); ++i) {
            const auto formats =
                tavrin::protocol::sdp::SdpAccessHelper::GetPayloadTypeToMediaProtocol(sdp->GetSdpMedias()[i]);
            // Exactly one format is required before begin() is dereferenced.
            ASSERT_EQ(formats.size(), 1u) << c.what;
            EXPECT_EQ(formats.begin()->second, c.protocols[i]) << c.what;
        }
    }
}

// The failure has to carry the rejected text, so that the message alone shows what could not be
// read.
TEST_F(UserMediaSdpTest, AnUnreadableDescriptionFailsWithItsText) {
    const auto userMedia = Build();
    reader_->Refuse();
    const std::string failure = tavrin::test::FailureOf([&] {
        userMedia->GenerateSdp({Track(false), Track(true)}, info_);
    });
    // Only fixed pieces are searched for, because the version, the SSRC, the cname and the label
    // in between vary.
    EXPECT_NE(failure.find("Invalid SDP detected: a=tool:tavrin "), std::string::npos) << failure;
    EXPECT_NE(failure.find("m=video 100 RTP/AVPF 1\n"), std::string::npos) << failure;
}

TEST(SdpValuePrinterTest, OriginationAndFormatParameterTypesPrintTheirNamesOrTheUnknownForm) {
    // A generic lambda, so one helper serves both enumerations through their stream operators.
    const auto printed = [](auto value) {
        std::ostringstream text;
        text << value;
        return text.str();
    };
    EXPECT_EQ(printed(tavrin::protocol::sdp::XSdpOriginationValueType::kGetUserMedia), "get-user-media");
    // The values 0 here and 7 below have no name and must print as the type with its number
    // instead of failing or printing nothing.
    EXPECT_EQ(printed(static_cast<tavrin::protocol::sdp::XSdpOriginationValueType>(0)),
              "[Unknown tavrin::protocol::sdp::XSdpOriginationValueType=0]");
    EXPECT_EQ(printed(tavrin::protocol::sdp::SdpMediaFormatParameterType::kXTavrinSourceDeviceId),
              "x-tavrin-source-device-id");
    EXPECT_EQ(printed(static_cast<tavrin::protocol::sdp::SdpMediaFormatParameterType>(7)),
              "[Unknown tavrin::protocol::sdp::SdpMediaFormatParameterType=7]");
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
