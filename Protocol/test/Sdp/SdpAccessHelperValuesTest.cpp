/*
 * Exercises the typed lookups of SdpAccessHelper and the answers built on them: bit rate, tools,
 * intervals, feedback and key frame requests. Many of these values may stand in the section or in
 * the session, so Section takes lines for both levels and the tables vary where a value stands.
 * LoneSection builds a section without a parent to reach the paths where the session cannot be
 * consulted. A value of an unexpected class is passed over by some lookups, logged by others and a
 * failure for the visitors, and the tests keep these three apart.
 */
#include "Common/System/TavrinException.h"
#include "Common/System/Uri.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpBandwidthLineValue.h"
#include "Protocol/Sdp/SdpBool.h"
#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValue.h"
#include "Protocol/Sdp/SdpUnknownAttributeValue.h"
#include "Protocol/Sdp/SdpXWidevineServiceCertificateAttributeValue.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"

#include "CommonTest/FailureOf.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <functional>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using tavrin::protocol::sdp::test::SdpFixtureBuilder;
using tavrin::protocol::sdp::test::SdpTestLines;
using Lines = std::vector<std::shared_ptr<ISdpLineValue>>;
using T = SdpAttributeValueType;

using tavrin::test::FailureOf;

class SdpAccessHelperValuesTest : public ::testing::Test {
protected:
    // Section lines come first and session lines second. The result is stored in sdp_ because the
    // section reaches its session through a weak pointer; without that owner the session lookups
    // would find no parent.
    std::shared_ptr<SdpMedia> Section(const Lines& lines, const Lines& session = {},
                                      const std::string& kind = "video") {
        SdpFixtureBuilder builder(objects_);
        for (const auto& line : session) {
            builder.Session(line);
        }
        builder.Section(SdpTestLines::Media(kind, 9, "RTP/AVPF", {96})).Lines(lines);
        sdp_ = builder.Build();
        return sdp_->GetSdpMedias()[0];
    }
    // Builds the section straight from the media builder and never adds it to an Sdp, so it has no
    // parent.
    std::shared_ptr<SdpMedia> LoneSection(const Lines& lines) {
        auto builder = objects_.mediaBuilderFactory->CreateSdpMediaBuilder();
        builder->WithIndexInParentSdp(0).WithMediaLineValue(SdpTestLines::Media("video", 9, "RTP/AVPF", {96}));
        for (const auto& line : lines) {
            builder->AddLineValue(line);
        }
        return builder->BuildSdpMedia();
    }

    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    std::shared_ptr<Sdp> sdp_;
    tavrin::test::CapturedWarnings warnings_;
};

TEST_F(SdpAccessHelperValuesTest, GenericSingleTakesTheFirstLineAndIgnoresOtherClasses) {
    const auto media = Section(
        {SdpTestLines::XEnableInitialPli(false), SdpTestLines::Mid("0"), SdpTestLines::XReliableTransport("Force")});
    // Starts at true, so reading false below proves that the line's value was written.
    SdpBool pli(true);
    EXPECT_TRUE(SdpAccessHelper::TryGetGenericSingle<SdpBool>(media, T::kXEnableInitialPli, &pli));
    EXPECT_FALSE(pli.GetValue());
    unsigned long count = 7;
    // The mid line exists but holds no number. Asking for the wrong type gives false, leaves the
    // count at 7 and, as the last check shows, logs nothing.
    EXPECT_FALSE(SdpAccessHelper::TryGetGenericSingle<unsigned long>(media, T::kMid, &count));
    EXPECT_EQ(count, 7u);
    SdpStringEnum<XReliableTransportValueType> mode(XReliableTransportValueType::kUnknown);
    // The section is passed as the interface it shares with other holders of lines, and the value
    // type is deduced from the output argument.
    EXPECT_TRUE(
        SdpAccessHelper::TryGetGenericSingle(std::shared_ptr<ISdpHasLineValue>(media), T::kXReliableTransport, &mode));
    // The enum wrapper keeps the text as written next to the parsed value.
    EXPECT_EQ(mode.GetText(), "Force");
    EXPECT_EQ(mode.GetValue(), XReliableTransportValueType::kForce);
    EXPECT_EQ(warnings_.Count(), 0u);
}

TEST_F(SdpAccessHelperValuesTest, GenericSingleFromMediaOrParent) {
    const auto certificate = [](const char* url) {
        return SdpTestLines::Attribute(
            std::make_shared<SdpXWidevineServiceCertificateAttributeValue>(system::Uri(url)));
    };
    // The section's own value wins over the session's, and the preset "kept" has to survive when
    // neither level has one.
    struct Case {
        const char* name;
        Lines session;
        Lines section;
        bool found;
        const char* url;
    } cases[] = {
        {"session only", {certificate("https://s")}, {}, true, "https://s"},
        {"both", {certificate("https://s")}, {certificate("https://m")}, true, "https://m"},
        {"neither", {}, {}, false, "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system::Uri uri("kept");
        // The arguments are the reverse of the table's columns: Section wants the section lines
        // before the session lines.
        EXPECT_EQ(SdpAccessHelper::TryGetGenericSingleFromMediaOrParent(Section(c.section, c.session),
                                                                        T::kXWidevineServiceCertificate, &uri),
                  c.found);
        EXPECT_EQ(uri.GetText(), c.url);
    }
    tavrin::test::ExpectedDebugAssertions expected;
    unsigned long retransmits = 0;
    // The lone section lacks the attribute, so the lookup turns to the parent; finding none, it
    // logs a warning and returns false instead of failing.
    EXPECT_FALSE(
        SdpAccessHelper::TryGetGenericSingleFromMediaOrParent(LoneSection({}), T::kXRtxMaxRetransmits, &retransmits));
    EXPECT_TRUE(warnings_.Contains("Failed to get parent Sdp."));
}

TEST_F(SdpAccessHelperValuesTest, VisitorsSeeEveryValueAndFailOnAForeignOne) {
    // Carries the rtcp-fb attribute type but is of another class, which is what the typed visitor
    // has to refuse.
    const auto foreign =
        SdpTestLines::Attribute(std::make_shared<SdpUnknownAttributeValue>(T::kRtcpFeedback, std::string("x")));
    const auto media = Section({SdpTestLines::RtcpFb("96", "nack"), foreign, SdpTestLines::RtcpFb("96", "nack pli")});
    std::vector<std::string> visited;
    const auto failure = FailureOf([&] {
        SdpAccessHelper::VisitAttributeValues<SdpRtcpFeedbackAttributeValue>(
            media, T::kRtcpFeedback, [&visited](const std::shared_ptr<SdpRtcpFeedbackAttributeValue>& value) {
                visited.push_back(value->GetContent().Value.GetText());
            });
    });
    // Values are visited in line order and the failure comes at the foreign one: the first
    // callback has already run and "nack pli" is never reached. A callback with side effects has
    // to allow for such a partial run.
    EXPECT_EQ(visited, std::vector<std::string>{"nack"});
    // The class appears under its mangled type name, in which 29 is the length of
    // SdpRtcpFeedbackAttributeValue. Renaming the class or a namespace around it changes this
    // text.
    EXPECT_NE(failure.find("Attribute line value for type [rtcp-fb] needs to be able to be converted to ["
                           "N6tavrin8protocol3sdp29SdpRtcpFeedbackAttributeValueE]"),
              std::string::npos);

    bool called = false;
    // The section has no extmap lines, so there is nothing to convert: the mismatched class does
    // no harm and the callback is not called.
    SdpAccessHelper::VisitAttributeValues<SdpRtcpFeedbackAttributeValue>(
        media, T::kExtMap, [&called](const std::shared_ptr<SdpRtcpFeedbackAttributeValue>&) { called = true; });
    EXPECT_FALSE(called);
    // VisitValues selects by kind of line and not by attribute, so here it meets attribute lines
    // that are not bandwidth values. Its message prints the enumerator name, unlike the SDP name
    // [rtcp-fb] above.
    EXPECT_NE(FailureOf([&media] {
                  SdpAccessHelper::VisitValues<SdpBandwidthLineValue>(
                      media, SdpLineValueType::kAttribute, [](const std::shared_ptr<SdpBandwidthLineValue>&) {});
              }).find("Line value for type [kAttribute] needs to be able to be converted to ["),
              std::string::npos);
}

TEST_F(SdpAccessHelperValuesTest, ToolsAndOriginTools) {
    tavrin::test::ExpectedDebugAssertions expected;
    const auto session = std::make_shared<SdpBuilder>(objects_.disposableFactory);
    session->GetSdpHasLineValueBuilder()->AddLineValue(SdpTestLines::Tool("x", std::string("1")));
    // A description holds one tool line (the key is the class); the second one is a raw tool line.
    session->GetSdpHasLineValueBuilder()->AddLineValue(
        SdpTestLines::Attribute(std::make_shared<SdpUnknownAttributeValue>(T::kTool, std::string("x 2"))));
    const auto tools = SdpAccessHelper::GetTools(session->BuildSdp());
    EXPECT_EQ(tools, (SdpAccessHelper::ToolVersions{{"x", "1"}})) << "lines of another class are passed over";
    // A tool line without a version is still listed, with an empty string as its version.
    EXPECT_EQ(
        SdpAccessHelper::GetTools(Section({}, {SdpTestLines::Tool("y", boost::none)}, "video")->GetParentSdp().lock()),
        (SdpAccessHelper::ToolVersions{{"y", ""}}));

    // x-origin-tool stands at media level; the session's entries come in through its line builder.
    auto builder = objects_.sdpBuilderFactory->CreateSdpBuilder();
    // The session gives a=2 and b=3 while the section below gives a=1, so the name a stands at
    // both levels.
    builder->GetSdpHasLineValueBuilder()
        ->AddLineValue(SdpTestLines::XOriginTool("a", "2"))
        .AddLineValue(SdpTestLines::XOriginTool("b", "3"));
    auto section = objects_.mediaBuilderFactory->CreateSdpMediaBuilder();
    section->WithMediaLineValue(SdpTestLines::Media("video", 9, "RTP/AVPF", {96}))
        .AddLineValue(SdpTestLines::XOriginTool("a", "1"));
    const auto sdp = builder->AddSdpMediaBuilder(0, section).BuildSdp();
    // Entries of both levels are merged by name, and the section wins: a stays 1 and b is taken
    // over from the session.
    EXPECT_EQ(SdpAccessHelper::GetXOriginTools(sdp->GetSdpMedias()[0]),
              (SdpAccessHelper::ToolVersions{{"a", "1"}, {"b", "3"}}));
    // A missing parent leaves just the section's own entries. Unlike the generic lookup with
    // fallback, this logs nothing, which the warning count below confirms.
    EXPECT_EQ(SdpAccessHelper::GetXOriginTools(LoneSection({SdpTestLines::XOriginTool("a", "1")})),
              (SdpAccessHelper::ToolVersions{{"a", "1"}}));
    EXPECT_EQ(warnings_.Count(), 0u);
}

TEST_F(SdpAccessHelperValuesTest, OriginationComesFromTheSectionOnly) {
    // The preset differs from the expected value, so the first check proves a write; it is set
    // again below to prove that a failed lookup writes nothing.
    XSdpOriginationValueType origination = XSdpOriginationValueType::kImport;
    EXPECT_TRUE(
        SdpAccessHelper::TryGetSdpOrigination(Section({SdpTestLines::XSdpOrigination("masterSlave")}), &origination));
    EXPECT_EQ(origination, XSdpOriginationValueType::kMasterSlave);
    origination = XSdpOriginationValueType::kImport;
    EXPECT_FALSE(SdpAccessHelper::TryGetSdpOrigination(Section({}), &origination));
    EXPECT_EQ(origination, XSdpOriginationValueType::kImport);
}

TEST_F(SdpAccessHelperValuesTest, IntervalsAreSharedWithTheirValues) {
    // One interval stands in the section and the other in the session, so the same lookup is tried
    // with and without the fallback.
    const auto media = Section({SdpTestLines::XInterval(T::kXPlayoutDelay, 400, 1.5)},
                               {SdpTestLines::XInterval(T::kXRtxTimeout, 50, 2.0, 300)});
    std::shared_ptr<const Interval> delay;
    ASSERT_TRUE(SdpAccessHelper::TryGetIntervalFromMediaOrParent(media, T::kXPlayoutDelay, &delay));
    EXPECT_EQ(delay->interval.count(), 400);
    std::shared_ptr<const Interval> timeout;
    ASSERT_TRUE(SdpAccessHelper::TryGetIntervalFromMediaOrParent(media, T::kXRtxTimeout, &timeout));
    // The upper limit is optional and is present here because the line was built with 300 as its
    // last argument.
    EXPECT_EQ(timeout->maxInterval->count(), 300);
    std::shared_ptr<const Interval> again;
    SdpAccessHelper::TryGetInterval(media->GetParentSdp().lock(), T::kXRtxTimeout, &again);
    // Both lookups return the same object that the attribute holds, so an interval is shared
    // between callers, who get it as const.
    EXPECT_EQ(again, timeout) << "shared, not copied";
    EXPECT_FALSE(SdpAccessHelper::TryGetIntervalFromMediaOrParent(media, T::kXRtxRetryTimeout, &again));

    tavrin::test::ExpectedDebugAssertions expected;
    // Has the right attribute type but holds raw text. The interval lookup answers with false and
    // a warning, where a visitor would fail.
    const auto rawDelay = SdpTestLines::Raw(T::kXPlayoutDelay, std::string("400"));
    EXPECT_FALSE(SdpAccessHelper::TryGetInterval(Section({rawDelay}), T::kXPlayoutDelay, &again));
    EXPECT_TRUE(warnings_.Contains("Invalid input: Tried to get interval from a non-interval attribute."));
}

TEST_F(SdpAccessHelperValuesTest, BitRateTiasOverAsAndSectionOverSession) {
    const auto b = SdpTestLines::Bandwidth;
    // AS counts kilobits and TIAS counts bits, so AS 500 gives 500000 and TIAS 300000 stays as it
    // is. TIAS wins in either order. A section with just a CT line falls back to the session,
    // where AS 2000 gives 2000000, but its own AS 10 beats that larger session value and gives
    // 10000.
    struct Case {
        const char* name;
        Lines section;
        Lines session;
        boost::optional<uint64_t> bitsPerSecond;
    } cases[] = {
        {"AS then TIAS", {b("AS", 500), b("TIAS", 300000)}, {}, 300000u},
        {"TIAS then AS", {b("TIAS", 300000), b("AS", 500)}, {}, 300000u},
        {"AS alone", {b("AS", 500)}, {}, 500000u},
        {"CT only, session AS", {b("CT", 100)}, {b("AS", 2000)}, 2000000u},
        {"section over session", {b("AS", 10)}, {b("AS", 2000)}, 10000u},
        {"none", {}, {}, boost::none},
        {"unknown modifier", {b("X-CUSTOM", 5)}, {}, boost::none},
    };
    for (const auto& c : cases) {
        const auto rate = SdpAccessHelper::TryGetBitRate(Section(c.section, c.session));
        // Unwraps the rate into an optional number, so that a missing rate and a wrong one are
        // checked by the same comparison.
        EXPECT_EQ(rate ? boost::make_optional(rate->GetValue()) : boost::none, c.bitsPerSecond) << c.name;
    }
    tavrin::test::ExpectedDebugAssertions expected;
    // The section has a usable AS line of its own, yet without a parent the result is empty and a
    // warning is logged.
    EXPECT_FALSE(SdpAccessHelper::TryGetBitRate(LoneSection({b("AS", 500)})));
    EXPECT_TRUE(warnings_.Contains("Unable to get parent sdp"));
}

TEST_F(SdpAccessHelperValuesTest, FeedbackCapabilities) {
    // The wildcard "*" counts for NACK, and so does NACK in capitals. "nack pli" asks for key
    // frames and not for retransmission, so it does not count as plain nack.
    struct Case {
        const char* name;
        Lines section;
        Lines session;
        bool nack;
        bool tmmbn;
    } cases[] = {
        {"nack for every payload type", {SdpTestLines::RtcpFb("*", "nack")}, {}, true, false},
        {"nack pli only", {SdpTestLines::RtcpFb("96", "nack pli")}, {}, false, false},
        {"capital NACK", {SdpTestLines::RtcpFb("96", "NACK")}, {}, true, false},
        {"own tmmbn", {SdpTestLines::RtcpFb("96", "tavrin-tmmbn")}, {}, false, true},
        {"none", {}, {}, false, false},
    };
    for (const auto& c : cases) {
        const auto media = Section(c.section, c.session);
        EXPECT_EQ(SdpAccessHelper::CanReceiveNack(media), c.nack) << c.name;
        EXPECT_EQ(SdpAccessHelper::CanReceiveTavrinTmmbn(media), c.tmmbn) << c.name;
    }
}

TEST_F(SdpAccessHelperValuesTest, KeyFrameRequests) {
    const auto cnameOnly = Lines{SdpTestLines::Ssrc(7, "cname", std::string("c"))};
    // The section has no rtcp-fb line for PLI and the answer is still true: what counts is that
    // SSRC 7 is listed and the section is video. The next two checks break one of these conditions
    // each.
    EXPECT_TRUE(SdpAccessHelper::CanSsrcReceivePli(7, Section(cnameOnly, {}, "video")));
    EXPECT_FALSE(SdpAccessHelper::CanSsrcReceivePli(8, Section(cnameOnly, {}, "video")));
    EXPECT_FALSE(SdpAccessHelper::CanSsrcReceivePli(7, Section(cnameOnly, {}, "audio")));
    // Without the attribute the initial PLI is sent; an explicit false turns it off.
    EXPECT_TRUE(SdpAccessHelper::ShouldSendInitialPli(Section({})));
    EXPECT_FALSE(SdpAccessHelper::ShouldSendInitialPli(Section({SdpTestLines::XEnableInitialPli(false)})));
}

TEST_F(SdpAccessHelperValuesTest, EndsInSocket) {
    const auto masterSlave = SdpTestLines::XSdpOrigination("masterSlave");
    // The answer is false for just one combination, a masterSlave origination with no ICE ufrag at
    // either level. A ufrag in the session is as good as one in the section, and a section without
    // an origination line counts as ending in a socket.
    struct Case {
        const char* name;
        Lines section;
        Lines session;
        bool endsInSocket;
    } cases[] = {
        {"master/slave without credentials", {masterSlave}, {}, false},
        {"master/slave, ufrag in the session", {masterSlave}, {SdpTestLines::IceUfrag("u")}, true},
        {"master/slave, ufrag in the section", {masterSlave, SdpTestLines::IceUfrag("u")}, {}, true},
        {"other origination", {SdpTestLines::XSdpOrigination("default")}, {}, true},
        {"no origination", {}, {}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SdpAccessHelper::EndsInSocket(Section(c.section, c.session)), c.endsInSocket) << c.name;
    }
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
