/*
 * Exercises the builder that surrounds media sections with the usual session lines: origin,
 * fingerprint, groups, stream id, tool and ICE credentials. The fixture prepares sections and a
 * named builder; a test sets its values, BuildSdpBuilder turns them into an SdpBuilder, and
 * BuildSdp on that gives the description. Results are compared as text, mostly by line position,
 * so an added or dropped session line shifts the indexes used here. The last test covers
 * preconditions of the build and what a second build needs.
 */
#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpDefaultBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "ProtocolTest/SdpTestWriter.h"

#include "CommonTest/FailureOf.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <functional>
#include <regex>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using pipeline::MediaProtocol;
using tavrin::protocol::sdp::test::SdpTestLines;
using tavrin::protocol::sdp::test::SdpTestWriter;
using Text = std::vector<std::string>;

using tavrin::test::FailureOf;

class SdpDefaultBuilderTest : public ::testing::Test {
protected:
    // Builds a default section of the given type as input and sets the remaining values on top.
    // Indexes follow the order of the calls and run on across builders within a test: in Groups
    // the single section takes 0 and the next three take 1 to 3, which works because a run need
    // not start at 0.
    std::shared_ptr<SdpMediaDefaultBuilder> Section(SdpMediaValueType type, const std::string& mid) {
        auto section = std::make_shared<SdpMediaDefaultBuilder>(objects_.utilities, objects_.mediaBuilderFactory);
        const auto input = objects_.defaults->CreateDefaultSdpMedia(type)->BuildSdpMedia();
        section->SetInputSdpMedia(input);
        section->SetIndexInParentSdp(sections_++);
        section->SetSendRecvValue(SdpAttributeValueType::kSendOnly);
        section->SetSdpOrigination(XSdpOriginationValueType::kCreateOfferOrAnswer);
        section->SetMid(mid);
        // The at lookup throws for a type without an entry, so a new media type needs default
        // protocols before it can be used here.
        for (const auto protocol : SdpDefaults::kDefaultProtocols.at(type)) {
            section->AddMediaProtocol(protocol);
        }
        return section;
    }
    // The tool name is set because BuildSdpBuilder fails without one.
    std::shared_ptr<SdpDefaultBuilder> Builder() {
        auto builder = std::make_shared<SdpDefaultBuilder>(objects_.utilities, objects_.sdpBuilderFactory);
        builder->SetToolName("tavrin");
        return builder;
    }

    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    // gtest makes a new fixture for each test, so numbering starts again at 0 every time.
    size_t sections_ = 0;
};

// Sets nearly every session value at once to pin down the complete order of lines. The line added
// by hand lands between the tool line and the ICE credentials, not at the end.
TEST_F(SdpDefaultBuilderTest, SessionLevelOfAnOffer) {
    auto builder = Builder();
    builder->SetFingerprint(SdpStringEnum<SdpMessageDigestType>(SdpMessageDigestType::kSha256), "AB:CD");
    builder->SetUsername("user");
    builder->SetPassword("pass");
    builder->SetReliableTransport(XReliableTransportValueType::kForce);
    builder->AddDefaultGroups();
    builder->AddLineValue(SdpTestLines::XDisableStun());
    builder->AddSdpMediaDefaultBuilder(Section(SdpMediaValueType::kAudio, "a"));
    builder->AddSdpMediaDefaultBuilder(Section(SdpMediaValueType::kVideo, "v"));
    const auto sdp = builder->BuildSdpBuilder()->BuildSdp();

    // Seen through this base type, the description gives its session lines alone, without those of
    // the two sections.
    const Text session = SdpTestWriter::WriteLines(static_cast<const ISdpHasLineValue&>(*sdp));
    // Has to be an ASSERT, since session[7] is read below and a shorter result would be read out
    // of bounds.
    ASSERT_EQ(session.size(), 13u);
    // Form of a random UUID of version 4: the third group starts with 4 and the fourth with 8, 9,
    // a or b.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    // The stream id differs on every run, so it is cut out of the line, checked for its form and
    // then put back into the expected text.
    const std::string mediaStreamId = session[7].substr(std::string("a=msid-semantic:WMS ").size());
    EXPECT_TRUE(std::regex_match(mediaStreamId, uuid)) << mediaStreamId;
    EXPECT_EQ(session, (Text{"v=0", "o=- 1 2 IN IP4 0.0.0.0", "s=-", "t=0 0", "a=fingerprint:sha-256 AB:CD",
                             "a=group:BUNDLE a v", "a=ice-options:trickle", "a=msid-semantic:WMS " + mediaStreamId,
                             std::string("a=tool:tavrin ") + test::kTestBuildTime, "a=x-disable-stun",
                             "a=ice-ufrag:user", "a=ice-pwd:pass", "a=x-reliable-transport:force"}));

    ASSERT_EQ(sdp->GetSdpMedias().size(), 2u);
    const auto& video = sdp->GetSdpMedias()[1];
    EXPECT_EQ(SdpTestWriter::WriteLine(*video->GetMediaLineValue()), "m=video 2 RTP/AVPF 100 101 116 117");
    std::string mid;
    EXPECT_TRUE(SdpAccessHelper::TryGetMid(video, &mid));
    EXPECT_EQ(mid, "v");
    // No username was set on the section itself, so the lookup has to reach the session's value.
    EXPECT_EQ(SdpAccessHelper::GetUsername(video), "user") << "from the session";
}

// The id in the session's msid-semantic line must return in the section's msid and mslabel lines,
// otherwise the streams would not match the session.
TEST_F(SdpDefaultBuilderTest, EveryStreamIdIsTheSessionsAndBuildersDrawTheirOwn) {
    auto first = Builder();
    auto section = Section(SdpMediaValueType::kVideo, "0");
    section->AddSsrc(1234, boost::none);
    section->SetCname("cname");
    first->AddSdpMediaDefaultBuilder(section);
    const auto sdp = first->BuildSdpBuilder()->BuildSdp();
    // Without fingerprint and group the line stands at index 5, after v, o, s, t and ice-options;
    // in the full offer above those two push it to 7.
    const auto semantic = SdpTestWriter::WriteLines(static_cast<const ISdpHasLineValue&>(*sdp))[5];
    const std::string id = semantic.substr(std::string("a=msid-semantic:WMS ").size());
    const auto lines = SdpTestWriter::WriteLines(*sdp->GetSdpMedias()[0]);
    // Looks for a line that starts with the stream id followed by a space, and leaves open the
    // track id behind it.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [&id](const std::string& line) { return line.rfind("a=msid:" + id + " ", 0) == 0; }),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "a=ssrc:1234 mslabel:" + id), lines.end());

    // This builder has no sections, yet its semantic line stands at the same index and differs
    // through its own id.
    const auto other = Builder()->BuildSdpBuilder()->BuildSdp();
    EXPECT_NE(SdpTestWriter::WriteLines(static_cast<const ISdpHasLineValue&>(*other))[5], semantic);
}

// Default groups are derived from the mids of the sections, explicit ones are written as given,
// and a builder accepts one way or the other.
TEST_F(SdpDefaultBuilderTest, Groups) {
    auto single = Builder();
    single->AddDefaultGroups();
    single->AddSdpMediaDefaultBuilder(Section(SdpMediaValueType::kAudio, "a"));
    // With a single section there is nothing to bundle, and no group line is written even though
    // default groups were asked for.
    EXPECT_FALSE(single->BuildSdpBuilder()->BuildSdp()->ContainsAttributeLines(SdpAttributeValueType::kGroup));

    auto ordered = Builder();
    ordered->AddDefaultGroups();
    for (const char* mid : {"c", "b", "a"}) {
        ordered->AddSdpMediaDefaultBuilder(Section(SdpMediaValueType::kAudio, mid));
    }
    const auto lines = SdpTestWriter::WriteLines(*ordered->BuildSdpBuilder()->BuildSdp());
    // Index 4 follows v, o, s and t, as no fingerprint is set. The mids run against the alphabet
    // so that sorting by name would show.
    EXPECT_EQ(lines[4], "a=group:BUNDLE c b a") << "index order, whatever order the mids sort in";

    // No section exists here, so the tags of explicit groups are taken without being matched
    // against mids.
    auto explicitGroups = Builder();
    explicitGroups->AddGroup("BUNDLE", {"x"}).AddGroup("LS", {"x", "y"});
    const auto explicitLines = SdpTestWriter::WriteLines(*explicitGroups->BuildSdpBuilder()->BuildSdp());
    EXPECT_EQ(Text(explicitLines.begin() + 4, explicitLines.begin() + 6), (Text{"a=group:BUNDLE x", "a=group:LS x y"}));

    // The exclusion is checked in both directions, and the call itself fails instead of the later
    // build.
    EXPECT_NE(FailureOf([&explicitGroups] {
                  explicitGroups->AddDefaultGroups();
              }).find("groups_ needs to have no entries if we are going to add default groups"),
              std::string::npos);
    EXPECT_NE(FailureOf([&single] {
                  single->AddGroup("BUNDLE", {"a"});
              }).find("addDefaultGroups_ can't be set if we are going to add groups"),
              std::string::npos);
}

// Collects what BuildSdpBuilder demands before it runs and between two runs.
TEST_F(SdpDefaultBuilderTest, FailuresOfTheBuild) {
    auto nameless = std::make_shared<SdpDefaultBuilder>(objects_.utilities, objects_.sdpBuilderFactory);
    EXPECT_NE(FailureOf([&nameless] { nameless->BuildSdpBuilder(); }).find("Toolname must be set"), std::string::npos);

    // The first build uses up the fingerprint, so a second one without setting it again is
    // refused.
    auto twice = Builder();
    twice->SetFingerprint(SdpStringEnum<SdpMessageDigestType>(SdpMessageDigestType::kSha256), "AB");
    twice->BuildSdpBuilder();
    EXPECT_NE(FailureOf([&twice] {
                  twice->BuildSdpBuilder();
              }).find("AddHeader has been called more than once without resetting fingerprints"),
              std::string::npos);

    // Setting the fingerprint anew after the first build allows the second one. FailureOf gives
    // the text "no failure" when the action goes through.
    auto reset = Builder();
    reset->SetFingerprint(SdpStringEnum<SdpMessageDigestType>(SdpMessageDigestType::kSha256), "AB");
    reset->SetSdpBuilder(objects_.sdpBuilderFactory->CreateSdpBuilder());
    reset->BuildSdpBuilder();
    reset->SetFingerprint(SdpStringEnum<SdpMessageDigestType>(SdpMessageDigestType::kSha256), "AB");
    EXPECT_EQ(FailureOf([&reset] { reset->BuildSdpBuilder(); }), "no failure");

    // A fingerprint is optional: without one the build succeeds and simply has no such line.
    auto noFingerprint = Builder();
    EXPECT_FALSE(
        noFingerprint->BuildSdpBuilder()->BuildSdp()->ContainsAttributeLines(SdpAttributeValueType::kFingerprint));
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
