/*
 * Checks how attribute values and ICE credentials are looked up for a media section, with the
 * session level as fallback. The fixture builds either a full description, whose sections can
 * reach their session, or a lone section that has none. The tests compare the returned flag, the
 * out value and the reports captured in warnings_. Failures differ in what they do to the out
 * value: a missing or doubled line leaves it alone, while a value of the wrong class sets it to
 * null.
 */
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpIceUsernameFragmentAttributeValue.h"
#include "Protocol/Sdp/SdpMidAttributeValue.h"
#include "Protocol/Sdp/SdpUnknownAttributeValue.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using tavrin::protocol::sdp::test::SdpFixtureBuilder;
using tavrin::protocol::sdp::test::SdpTestLines;
using Lines = std::vector<std::shared_ptr<ISdpLineValue>>;
using T = SdpAttributeValueType;

class SdpAccessHelperLookupTest : public ::testing::Test {
protected:
    // One description with one audio section per entry of sectionLines.
    std::shared_ptr<Sdp> Describe(const Lines& sessionLines, const std::vector<Lines>& sectionLines) {
        SdpFixtureBuilder builder(objects_);
        for (const auto& line : sessionLines) {
            builder.Session(line);
        }
        for (const auto& lines : sectionLines) {
            builder.Section(SdpTestLines::Media("audio", 9, "RTP/AVPF", {0})).Lines(lines);
        }
        // The fixture keeps the description alive, so tests can take a section straight from the
        // returned pointer and still reach its session. The next call to Describe replaces it.
        sdp_ = builder.Build();
        return sdp_;
    }
    std::shared_ptr<SdpMedia> Section(size_t index) const { return sdp_->GetSdpMedias().at(index); }
    // Builds a section that belongs to no description. Any lookup that has to go on to the session
    // level must therefore fail, which the tests below provoke on purpose.
    std::shared_ptr<SdpMedia> LoneSection(const Lines& lines) {
        auto builder = objects_.mediaBuilderFactory->CreateSdpMediaBuilder();
        builder->WithIndexInParentSdp(0).WithMediaLineValue(SdpTestLines::Media("audio", 9, "RTP/AVPF", {0}));
        for (const auto& line : lines) {
            builder->AddLineValue(line);
        }
        return builder->BuildSdpMedia();
    }

    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    std::shared_ptr<Sdp> sdp_;
    tavrin::test::CapturedWarnings warnings_;
};

TEST_F(SdpAccessHelperLookupTest, SectionValueBeforeSessionValue) {
    struct Case {
        const char* name;
        Lines session;
        Lines section;
        bool found;
        // The text expected after the call. In the "neither" case it is "kept", the value set
        // beforehand, so a failed lookup must not touch the string.
        const char* username;
    } cases[] = {
        {"both", {SdpTestLines::IceUfrag("session")}, {SdpTestLines::IceUfrag("section")}, true, "section"},
        {"session only", {SdpTestLines::IceUfrag("session")}, {}, true, "session"},
        {"neither", {}, {}, false, "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Describe overwrites sdp_ on every pass, so media is fetched anew for each case.
        const auto media = Describe(c.session, {c.section})->GetSdpMedias()[0];
        std::shared_ptr<SdpIceUsernameFragmentAttributeValue> value;
        EXPECT_EQ(SdpAccessHelper::TryGetAttributeValueFromMediaOrParent(media, T::kIceUfrag, &value), c.found);
        std::string username = "kept";
        EXPECT_EQ(SdpAccessHelper::TryGetUsername(media, &username), c.found);
        EXPECT_EQ(username, c.username);
        if (c.found) {
            EXPECT_EQ(value->GetContent(), c.username);
        }
    }
    EXPECT_EQ(warnings_.Count(), 0u);
}

TEST_F(SdpAccessHelperLookupTest, TwoLinesWhereFoundFailWithoutFallingThrough) {
    // Two ice-ufrag lines can stand at one level only when their values are of different classes
    // (their keys then differ): a typed one and a raw one.
    const auto twoLines = [] {
        // The second line has the same attribute type but holds its text in the class for unknown
        // attributes, which lets the builder accept both lines at one level.
        return Lines{SdpTestLines::IceUfrag("a"), SdpTestLines::Attribute(std::make_shared<SdpUnknownAttributeValue>(
                                                      T::kIceUfrag, std::string("b")))};
    };
    const std::string report = "Cannot have more than 1 attribute line value of type [ice-ufrag].";
    tavrin::test::ExpectedDebugAssertions expected;
    for (const bool inSection : {true, false}) {
        SCOPED_TRACE(inSection ? "two in the section" : "two in the session");
        // With two lines in the section, the session holds a single good value "s" that a lookup
        // falling through would return. With two in the session, the section is empty so that the
        // lookup gets there at all.
        const auto media =
            Describe(inSection ? Lines{SdpTestLines::IceUfrag("s")} : twoLines(), {inSection ? twoLines() : Lines{}})
                ->GetSdpMedias()[0];
        const auto held = std::make_shared<SdpIceUsernameFragmentAttributeValue>("held");
        auto value = held;
        EXPECT_FALSE(SdpAccessHelper::TryGetAttributeValueFromMediaOrParent(media, T::kIceUfrag, &value));
        // The pointer itself is compared, so even replacing it with an equal value would fail.
        EXPECT_EQ(value, held);
    }
    // One report from each of the two runs.
    EXPECT_EQ(warnings_.Count(report), 2u);
}

TEST_F(SdpAccessHelperLookupTest, ValueOfAnotherClassEmptiesTheOutValueAndIsReported) {
    // The mid line exists and is found, but the out pointer asks for the class of another
    // attribute.
    const auto media = Describe({}, {{SdpTestLines::Mid("0")}})->GetSdpMedias()[0];
    std::shared_ptr<SdpIceUsernameFragmentAttributeValue> value =
        std::make_shared<SdpIceUsernameFragmentAttributeValue>("held");
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_FALSE(SdpAccessHelper::TryGetAttributeValueFromMediaOrParent(media, T::kMid, &value));
    EXPECT_EQ(value, nullptr);
    // The bracketed text is the mangled name of the requested class, so renaming the class or
    // moving it to another namespace changes this report.
    EXPECT_TRUE(
        warnings_.Contains("Attribute line value for type [mid] needs to be able to be converted to ["
                           "N6tavrin8protocol3sdp36SdpIceUsernameFragmentAttributeValueE]"));
}

TEST_F(SdpAccessHelperLookupTest, SectionWithoutSessionReportsOnlyWhenItNeedsTheSession) {
    tavrin::test::ExpectedDebugAssertions expected;
    const auto withLine = LoneSection({SdpTestLines::IceUfrag("u"), SdpTestLines::IcePwd("p")});
    std::string username;
    // The section's own line answers the request, so the absent session is not needed and nothing
    // is reported.
    EXPECT_TRUE(SdpAccessHelper::TryGetUsername(withLine, &username));
    EXPECT_EQ(warnings_.Count(), 0u);

    // Without a line of its own the section has to ask the session. The two calls below each fail
    // and each add one report, which makes the count of 2.
    const auto without = LoneSection({});
    EXPECT_FALSE(SdpAccessHelper::TryGetUsername(without, &username));
    EXPECT_FALSE(SdpAccessHelper::ContainsAttributeLinesInMediaOrParent(without, T::kXDisableStun));
    EXPECT_EQ(warnings_.Count("Failed to get parent Sdp."), 2u);

    const auto collection = SdpAccessHelper::TryGetIceCredentialsCollection({withLine});
    ASSERT_EQ(collection.size(), 1u);
    EXPECT_TRUE(collection[0].credentials.isSet);
    // The search for x-disable-stun cannot reach a session here, and that counts as not disabled.
    // The credentials found in the section are still set.
    EXPECT_FALSE(collection[0].credentials.disabled);
    EXPECT_EQ(warnings_.Count("Failed to get parent Sdp."), 3u) << "the x-disable-stun test needs the session";
}

TEST_F(SdpAccessHelperLookupTest, CredentialsPerSection) {
    const auto sdp =
        Describe({SdpTestLines::IceUfrag("su"), SdpTestLines::IcePwd("sp"), SdpTestLines::XDisableStun()},
                 {{SdpTestLines::IceUfrag("mu"), SdpTestLines::IcePwd("mp")}, {}, {SdpTestLines::IceUfrag("only")}});
    const auto collection = SdpAccessHelper::TryGetIceCredentialsCollection(sdp->GetSdpMedias());
    ASSERT_EQ(collection.size(), 3u);
    // User name and password are looked up separately, so the third section combines its own
    // "only" with the session's "sp". The session's x-disable-stun line makes the last field true
    // for all three.
    const IceCredentials expected[] = {{true, "mu", "mp", true}, {true, "su", "sp", true}, {true, "only", "sp", true}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(collection[i].media, sdp->GetSdpMedias()[i]);
        EXPECT_EQ(collection[i].credentials, expected[i]) << i;
    }
    // No sections give an empty collection, not an entry with unset credentials.
    EXPECT_TRUE(SdpAccessHelper::TryGetIceCredentialsCollection({}).empty());
}

TEST_F(SdpAccessHelperLookupTest, MissingPasswordLeavesTheEntryUnsetAndDisabled) {
    const auto media = Describe({}, {{SdpTestLines::IceUfrag("u")}})->GetSdpMedias()[0];
    const auto collection = SdpAccessHelper::TryGetIceCredentialsCollection({media});
    // The entry is still there, but the user name that was found is not kept in it. Its last field
    // is true although the description has no x-disable-stun line.
    EXPECT_EQ(collection[0].credentials, (IceCredentials{false, "", "", true}));
    tavrin::test::ExpectedDebugAssertions expected;
    // The single getter returns an empty string for the missing password and reports it. The user
    // name of the same section can still be read, as the last check shows.
    EXPECT_EQ(SdpAccessHelper::GetPassword(media), "");
    EXPECT_TRUE(warnings_.Contains("Sdp needs to contain a ice password and it doesn't"));
    EXPECT_EQ(SdpAccessHelper::GetUsername(media), "u");
}

TEST_F(SdpAccessHelperLookupTest, ReportsNeverCarryThePassword) {
    tavrin::test::ExpectedDebugAssertions expected;
    const auto media =
        Describe({SdpTestLines::IcePwd("secret-session-pwd")}, {{SdpTestLines::Mid("0")}})->GetSdpMedias()[0];
    std::shared_ptr<SdpMidAttributeValue> mid;
    // Asks for the password line through the class of another attribute. The report this causes is
    // about the very line that holds the secret text.
    SdpAccessHelper::TryGetAttributeValueFromMediaOrParent(media, T::kIcePwd, &mid);
    // There is no user name at either level, so this call fails as well.
    SdpAccessHelper::GetUsername(media);
    // Makes sure something was reported; without any report the next check would pass while
    // showing nothing.
    EXPECT_GT(warnings_.Count(), 0u);
    EXPECT_FALSE(warnings_.Contains("secret-session-pwd"));
}

TEST_F(SdpAccessHelperLookupTest, ReportsOfOneSiteAreThrottled) {
    tavrin::test::ExpectedDebugAssertions expected;
    // Throttling is switched on for this loop only. exchange returns the former setting, which is
    // stored back after the loop so that other tests run with the setting they expect.
    const bool saved = system::TavrinDebugAssert::throttleLogging.exchange(true);
    tavrin::test::CapturingLogSink sink;
    // A section without a session makes every call in the loop fail at the same place.
    const auto without = LoneSection({});
    for (int i = 0; i < 100; ++i) {
        SdpAccessHelper::ContainsAttributeLinesInMediaOrParent(without, T::kXDisableStun);
    }
    system::TavrinDebugAssert::throttleLogging.store(saved);
    size_t written = 0;
    for (const auto& line : sink.Lines()) {
        written += line.message.find("Failed to get parent Sdp.") != std::string::npos ? 1 : 0;
    }
    // This is an upper bound, so no record at all would pass too.
    EXPECT_LE(written, 1u) << "one record per 5 seconds for the site";
    // Throttling limits what is written to the log and not the count of failures, so all 100 calls
    // show up here.
    EXPECT_EQ(expected.Count(), 100u) << "every failure counted";
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
