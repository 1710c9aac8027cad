#include "Common/System/TavrinException.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "ProtocolTest/SdpTestWriter.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using tavrin::protocol::sdp::test::SdpTestLines;
using tavrin::protocol::sdp::test::SdpTestWriter;
using Lines = std::vector<std::shared_ptr<ISdpLineValue>>;
using Text = std::vector<std::string>;

std::shared_ptr<ISdpLineValue> Ssrc(SdpMediaSsrc ssrc, const char* attribute, const char* value) {
    return SdpTestLines::Ssrc(ssrc, attribute, std::string(value));
}

class SdpAdjusterTest : public ::testing::Test {
protected:
    struct SectionSpec {
        std::string kind;
        Lines lines;
    };

    std::shared_ptr<SdpBuilder> Builder(const std::vector<SectionSpec>& sections) {
        auto builder = objects_.sdpBuilderFactory->CreateSdpBuilder();
        unsigned int index = 0;
        for (const auto& section : sections) {
            auto media = objects_.mediaBuilderFactory->CreateSdpMediaBuilder();
            media->WithMediaLineValue(SdpTestLines::Media(section.kind, 9, "RTP/AVPF", {96}))
                .AddLineValue(SdpTestLines::Mid(std::to_string(index)));
            for (const auto& line : section.lines) {
                media->AddLineValue(line);
            }
            builder->AddSdpMediaBuilder(index++, media);
        }
        return builder;
    }
    std::vector<Text> SectionLines(const std::shared_ptr<SdpBuilder>& builder) {
        std::vector<Text> sections;
        const auto sdp = builder->BuildSdp();
        for (const auto& media : sdp->GetSdpMedias()) {
            const auto lines = SdpTestWriter::WriteLines(*media);
            sections.emplace_back(lines.begin() + 2, lines.end());  // after the m= and mid lines
        }
        return sections;
    }

    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    SdpAdjuster adjuster_{objects_.utilities, objects_.attributeValueFactory};
};

TEST_F(SdpAdjusterTest, RunsTakeTheNextSsrcOfTheirMediaType) {
    struct Case {
        const char* name;
        std::vector<SectionSpec> sections;
        SdpAdjuster::SsrcsByMediaType ssrcs;
        std::vector<Text> expected;
    } cases[] = {
        {"video rewritten, audio untouched",
         {{"video", {Ssrc(1, "cname", "c1"), Ssrc(1, "msid", "s t")}}, {"audio", {Ssrc(2, "cname", "c1")}}},
         {{SdpMediaValueType::kVideo, {100}}},
         {{"a=ssrc:100 cname:N", "a=ssrc:100 msid:s t"}, {"a=ssrc:2 cname:c1"}}},
        {"two runs",
         {{"video", {Ssrc(1, "cname", "c"), Ssrc(1, "msid", "s t"), Ssrc(2, "cname", "c"), Ssrc(2, "msid", "s u")}}},
         {{SdpMediaValueType::kVideo, {100, 200}}},
         {{"a=ssrc:100 cname:N", "a=ssrc:100 msid:s t", "a=ssrc:200 cname:N", "a=ssrc:200 msid:s u"}}},
        {"a returning ssrc starts a new run",
         {{"video", {Ssrc(1, "cname", "c"), Ssrc(2, "cname", "c"), Ssrc(1, "msid", "s t")}}},
         {{SdpMediaValueType::kVideo, {100, 200, 300}}},
         {{"a=ssrc:100 cname:N", "a=ssrc:200 cname:N", "a=ssrc:300 msid:s t"}}},
        {"runs counted across sections",
         {{"video", {Ssrc(1, "cname", "c")}}, {"video", {Ssrc(1, "cname", "c")}}},
         {{SdpMediaValueType::kVideo, {100, 200}}},
         {{"a=ssrc:100 cname:N"}, {"a=ssrc:200 cname:N"}}},
        {"section without ssrc lines",
         {{"video", {}}, {"video", {Ssrc(1, "cname", "c")}}},
         {{SdpMediaValueType::kVideo, {100}}},
         {{}, {"a=ssrc:100 cname:N"}}},
        {"no matching type", {{"video", {Ssrc(1, "cname", "c")}}}, {}, {{"a=ssrc:1 cname:c"}}},
    };
    for (const auto& c : cases) {
        const auto builder = Builder(c.sections);
        adjuster_.UpdateSdpWithSsrcsAndCname(builder, c.ssrcs, "N");
        EXPECT_EQ(SectionLines(builder), c.expected) << c.name;
    }
}

TEST_F(SdpAdjusterTest, RewrittenLinesFollowTheOtherLines) {
    const auto builder =
        Builder({{"video", {Ssrc(1, "cname", "c"), SdpTestLines::Raw(SdpAttributeValueType::kSendRecv)}}});
    adjuster_.UpdateSdpWithSsrcsAndCname(builder, {{SdpMediaValueType::kVideo, {9}}}, "N");
    EXPECT_EQ(SectionLines(builder), (std::vector<Text>{{"a=sendrecv", "a=ssrc:9 cname:N"}}));
}

TEST_F(SdpAdjusterTest, ShortListFailsBeforeAnyChange) {
    const auto builder = Builder({{"video", {Ssrc(1, "cname", "c")}}, {"video", {Ssrc(2, "cname", "c")}}});
    try {
        adjuster_.UpdateSdpWithSsrcsAndCname(builder, {{SdpMediaValueType::kVideo, {100}}}, "N");
        FAIL() << "two runs, one SSRC";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("Not enough SSRCs for media type [video]: its sections need [2] but [1] were given"),
                  std::string::npos);
    }
    EXPECT_EQ(SectionLines(builder), (std::vector<Text>{{"a=ssrc:1 cname:c"}, {"a=ssrc:2 cname:c"}}));
}

TEST_F(SdpAdjusterTest, UpdateOrAddSsrc) {
    const auto run = [this](const Lines& lines) {
        const auto builder = Builder({{"video", lines}});
        adjuster_.UpdateOrAddSsrc(builder->GetSdpMediaBuilders().at(0)->GetSdpHasLineValueBuilder(), 5);
        return builder;
    };
    EXPECT_EQ(SectionLines(run({})), (std::vector<Text>{{"a=ssrc:5 unknown attribute"}}));
    EXPECT_EQ(SectionLines(run({Ssrc(1, "cname", "c1"), Ssrc(1, "msid", "s t")})),
              (std::vector<Text>{{"a=ssrc:5 cname:c1", "a=ssrc:5 msid:s t"}}));

    // Two sources with the same attributes collapse onto one key: the second replacement is refused
    // and the section can no longer be built.
    const auto collapsed = run({Ssrc(1, "cname", "c"), Ssrc(2, "cname", "c")});
    std::string message;
    EXPECT_FALSE(collapsed->VerifyAbilityToBuild(&message));
    EXPECT_NE(message.find("Unable to add sdp line: ["), std::string::npos);
    EXPECT_EQ(collapsed->GetSdpMediaBuilders().at(0)->GetSdpHasLineValueBuilder()->GetAttributeLineEntries().size(), 2u)
        << "mid and one ssrc line";
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
