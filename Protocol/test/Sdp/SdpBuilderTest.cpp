/*
 * Exercises the builders that put a session description together, from the container of lines at
 * the bottom to media sections and the whole description. Each test feeds lines from SdpTestLines
 * into a builder made by the factories in SdpTestObjects, builds, and compares the text given by
 * SdpTestWriter or the exact error. A bad add or update is recorded in the builder and surfaces
 * later, through VerifyAbilityToBuild, TryBuildSdp or BuildSdp, so failing cases chain their calls
 * first and look at the message afterwards. The closing tests drive SdpHasLineValueBuilder and
 * SdpMediaBuilder without a parent description.
 */
#include "Common/Disposable/DisposableFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "ProtocolTest/SdpTestWriter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using tavrin::protocol::sdp::test::SdpTestLines;
using tavrin::protocol::sdp::test::SdpTestWriter;

// Error messages embed a line in its own Print form, not in the writer's text, so expected
// messages are put together with this helper.
std::string Printed(const std::shared_ptr<ISdpLineValue>& line) {
    std::ostringstream text;
    line->Print(&text);
    return text.str();
}

// Returning a plain text when nothing is thrown makes the caller's search fail with a readable
// value. Exceptions of other types pass through and fail the test in gtest.
std::string ExceptionText(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return "no exception";
}

class SdpBuilderTest : public ::testing::Test {
protected:
    // The section gets its media line but no index; AddSdpMediaBuilder supplies the index when the
    // section joins a description.
    std::shared_ptr<SdpMediaBuilder> Section(const std::string& kind) {
        auto builder = objects_.mediaBuilderFactory->CreateSdpMediaBuilder();
        builder->WithMediaLineValue(SdpTestLines::Media(kind, 9, "RTP/AVPF", {96}));
        return builder;
    }
    // EXPECT is used because gtest's ASSERT macros need a function that returns void. If the
    // builder turns out to be able to build, the test is marked as failed and the message is still
    // returned for comparison.
    std::string VerificationMessage(const SdpBuilder& builder) {
        std::string message;
        EXPECT_FALSE(builder.VerifyAbilityToBuild(&message));
        return message;
    }

    // Must stay declared before builder_, whose initializer uses the factory in here; members are
    // initialized in order of declaration.
    tavrin::protocol::sdp::test::SdpTestObjects objects_;
    std::shared_ptr<SdpBuilder> builder_ = objects_.sdpBuilderFactory->CreateSdpBuilder();
};

// No media builder is added, which also shows that the check for an unbroken run accepts an empty
// set.
TEST_F(SdpBuilderTest, LinesAreBuiltInOrderOfAddition) {
    builder_->AddLineValue(SdpTestLines::Text('v', "0")).AddLineValue(SdpTestLines::Text('s', "-"));
    const auto sdp = builder_->BuildSdp();
    EXPECT_EQ(SdpTestWriter::WriteLines(*sdp), (std::vector<std::string>{"v=0", "s=-"}));
    EXPECT_TRUE(sdp->GetSdpMedias().empty());
}

// The run may start anywhere: indexes 2, 3 and 4 pass. GetSdpMedias is read by position, so
// element 0 is the section whose index is 2.
TEST_F(SdpBuilderTest, MediaBuildersMustFormOneUnbrokenRun) {
    for (const unsigned int index : {2u, 3u, 4u}) {
        builder_->AddSdpMediaBuilder(index, Section("audio"));
    }
    std::shared_ptr<Sdp> sdp;
    ASSERT_TRUE(builder_->TryBuildSdp(&sdp));
    ASSERT_EQ(sdp->GetSdpMedias().size(), 3u);
    EXPECT_EQ(sdp->GetSdpMedias()[0]->GetIndexInParentSdp(), 2u);

    // Indexes 0 and 2 span three places but only two builders are present, hence the [3] and [2]
    // in the message.
    auto gapped = objects_.sdpBuilderFactory->CreateSdpBuilder();
    gapped->AddSdpMediaBuilder(0, Section("audio")).AddSdpMediaBuilder(2, Section("video"));
    EXPECT_EQ(VerificationMessage(*gapped),
              "There needs to be a continuous set of media builders, we calculated [3] and there should have been [2]");
}

// The second add at index 1 does not throw; it leaves an error that TryBuildSdp reports as false
// and BuildSdp turns into an exception.
TEST_F(SdpBuilderTest, TakenIndexFailsTheBuildWithItsMessage) {
    builder_->AddSdpMediaBuilder(1, Section("audio")).AddSdpMediaBuilder(1, Section("video"));
    // A non-null starting value lets the test notice if a failed TryBuildSdp resets or replaces
    // its output argument.
    std::shared_ptr<Sdp> kept =
        std::make_shared<Sdp>(SdpHasLineValueBuilder::LineContainer(),
                              std::map<unsigned int, std::shared_ptr<SdpMedia>>(), objects_.disposableFactory);
    std::shared_ptr<Sdp> out = kept;
    EXPECT_FALSE(builder_->TryBuildSdp(&out));
    EXPECT_EQ(out, kept);
    const std::string expected =
        "Can't build Sdp with the following error: [Unable to add SdpMediaBuilder at index [1]]";
    // The message is searched for, not compared, so the test does not depend on what else the
    // exception text contains.
    EXPECT_NE(ExceptionText([this] { builder_->BuildSdp(); }).find(expected), std::string::npos);
}

// SdpBuilder::AddLineValue refuses attributes that do not belong at session level, such as a
// candidate. The test sits in that method and not in the line container beneath it.
TEST_F(SdpBuilderTest, SessionLevelTestAppliesToAddButNotToTheLineBuilder) {
    const auto candidate = SdpTestLines::Candidate("1 1 udp 2122260223 192.168.1.10 54321 typ host generation 0");
    builder_->AddLineValue(candidate);
    EXPECT_EQ(VerificationMessage(*builder_),
              "Can't build Sdp with the following error: [Line value being added to Sdp isn't a session-level "
              "attribute: [" +
                  Printed(candidate) + "]]");

    // Going straight to the container skips the level test, so the same candidate ends up in the
    // built description.
    auto direct = objects_.sdpBuilderFactory->CreateSdpBuilder();
    direct->GetSdpHasLineValueBuilder()->AddLineValue(candidate);
    std::shared_ptr<Sdp> sdp;
    ASSERT_TRUE(direct->TryBuildSdp(&sdp));
    EXPECT_TRUE(sdp->ContainsAttributeLines(SdpAttributeValueType::kCandidate));
}

// Both index 0 and index 1 are taken twice, and the message names index 1, the later failure. The
// line container does the opposite and keeps its first error, so the two must not be assumed to
// behave alike.
TEST_F(SdpBuilderTest, LaterOwnErrorReplacesEarlierOne) {
    builder_->AddSdpMediaBuilder(0, Section("audio"))
        .AddSdpMediaBuilder(0, Section("audio"))
        .AddSdpMediaBuilder(1, Section("audio"))
        .AddSdpMediaBuilder(1, Section("video"));
    EXPECT_EQ(VerificationMessage(*builder_),
              "Can't build Sdp with the following error: [Unable to add SdpMediaBuilder at index [1]]");
}

// The bracketed numbers tell whether a variable is set: 1 for the index, which came from adding
// the section at 0, and 0 for the absent media line. The section's reason is wrapped in a prefix
// that marks it as an SdpMedia error.
TEST_F(SdpBuilderTest, MediaBuilderWithoutMediaLineNamesWhatIsMissing) {
    builder_->AddSdpMediaBuilder(0, objects_.mediaBuilderFactory->CreateSdpMediaBuilder());
    EXPECT_EQ(VerificationMessage(*builder_),
              "Can't build Sdp with the following SdpMedia error: [The following variables need to be set but not "
              "all were: indexInParentSdp_[1], mediaLineValue_[0]]");
}

// Rebuilding from an existing description must give the same text while leaving the original's
// sections alone.
TEST_F(SdpBuilderTest, RebuildingFromADescriptionKeepsLinesAndSectionsAndLinksTheNewSections) {
    auto section = Section("video");
    section->AddLineValue(SdpTestLines::Mid("0")).AddLineValue(SdpTestLines::Raw(SdpAttributeValueType::kSendRecv));
    builder_->AddLineValue(SdpTestLines::Text('v', "0")).AddSdpMediaBuilder(0, section);
    const auto original = builder_->BuildSdp();

    auto rebuilder = objects_.sdpBuilderFactory->CreateSdpBuilder();
    const auto rebuilt = rebuilder->WithSdp(original).BuildSdp();
    EXPECT_EQ(SdpTestWriter::WriteLines(*rebuilt), SdpTestWriter::WriteLines(*original));
    ASSERT_EQ(rebuilt->GetSdpMedias().size(), 1u);
    // Compares pointers. A section links to one parent, so one object could not serve both
    // descriptions.
    EXPECT_NE(rebuilt->GetSdpMedias()[0], original->GetSdpMedias()[0]);
    EXPECT_EQ(rebuilt->GetSdpMedias()[0]->GetParentSdp().lock(), rebuilt);
    EXPECT_EQ(rebuilt->GetLineValues()[0], original->GetLineValues()[0]) << "lines are shared, not copied";
}

// One registration sits on the description and one on its section, so a full handover must cover
// both levels. With moving set, the count stays 0 when the original goes and reaches 2 with the
// rebuilt one; without it, the original's end already gives 2.
TEST_F(SdpBuilderTest, MovingDisposablesHandsRegistrationsToTheRebuiltDescription) {
    disposable::DisposableFactory disposables;
    for (const bool moving : {true, false}) {
        SCOPED_TRACE(moving);
        int ended = 0;
        // A new builder is needed in each round, because index 0 of the previous one is already
        // taken and a second add there would fail the build.
        builder_ = objects_.sdpBuilderFactory->CreateSdpBuilder();
        auto original = builder_->AddSdpMediaBuilder(0, Section("audio")).BuildSdp();
        original->AddDisposableRegistration(disposables.CreateAllDisposable([&ended] { ++ended; }));
        original->GetSdpMedias()[0]->AddDisposableRegistration(disposables.CreateAllDisposable([&ended] { ++ended; }));

        std::shared_ptr<Sdp> rebuilt;
        {
            // The builder keeps the description it started from; only its result outlives it here.
            auto rebuilder = objects_.sdpBuilderFactory->CreateSdpBuilder();
            rebuilder->WithSdp(original);
            if (moving) {
                rebuilder->WithMovingDisposables(true);
            }
            rebuilt = rebuilder->BuildSdp();
        }
        // Drops the last owner of the original, so registrations that were not handed over end
        // here.
        original.reset();
        EXPECT_EQ(ended, moving ? 0 : 2);
        // The total stays at 2 in both rounds, which shows that no registration ends twice.
        rebuilt.reset();
        EXPECT_EQ(ended, 2);
    }
}

// Unlike a refused line, this misuse throws at the call itself. The media builder is called with
// false and fails as well, so it is the call without a source that counts, not the value.
TEST_F(SdpBuilderTest, MovingDisposablesWithoutADescriptionFailsTheCheck) {
    tavrin::test::CapturedWarnings warnings;
    EXPECT_NE(ExceptionText([this] {
                  builder_->WithMovingDisposables(true);
              }).find("WithMovingDisposables should only be called if sdp_ was set"),
              std::string::npos);
    auto media = Section("audio");
    EXPECT_NE(ExceptionText([&media] {
                  media->WithMovingDisposables(false);
              }).find("WithMovingDisposables should only be called if sdpMedia_ was set"),
              std::string::npos);
}

// Updating replaces a line with the same key and records an error if there is none;
// UpdateOrAddLineValue falls back to appending at the end.
TEST_F(SdpBuilderTest, UpdateNeedsTheLineWhileUpdateOrAddAppends) {
    const auto ufrag = SdpTestLines::IceUfrag("a");
    builder_->UpdateLineValue(ufrag);
    EXPECT_EQ(VerificationMessage(*builder_),
              "Can't build Sdp with the following error: [Unable to update sdp line: [" + Printed(ufrag) + "]]");

    // A fresh builder is used because builder_ now carries the update error and could not build.
    auto other = objects_.sdpBuilderFactory->CreateSdpBuilder();
    other->AddLineValue(SdpTestLines::Text('v', "0")).UpdateOrAddLineValue(ufrag);
    EXPECT_EQ(SdpTestWriter::WriteLines(*other->BuildSdp()), (std::vector<std::string>{"v=0", "a=ice-ufrag:a"}));
}

// Building does not use up the builder. The descriptions are separate objects, while their session
// lines are the same shared ones.
TEST_F(SdpBuilderTest, BuildingTwiceGivesTwoDescriptions) {
    builder_->AddLineValue(SdpTestLines::Text('v', "0")).AddSdpMediaBuilder(0, Section("audio"));
    const auto first = builder_->BuildSdp();
    const auto second = builder_->BuildSdp();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetLineValues(), second->GetLineValues());
}

// Whether two lines collide depends on the attribute: a second ice-ufrag is refused although its
// value differs, while two msid lines with different content can stand side by side.
TEST(SdpHasLineValueBuilderTest, KeepsFirstOrderAndFirstError) {
    SdpHasLineValueBuilder lines;
    const auto ufrag = SdpTestLines::IceUfrag("a");
    const auto otherUfrag = SdpTestLines::IceUfrag("b");
    const auto msid1 = SdpTestLines::Msid("s1", std::string("t1"));
    const auto msid2 = SdpTestLines::Msid("s2", std::string("t2"));
    EXPECT_TRUE(lines.Add(ufrag));
    EXPECT_TRUE(lines.Add(msid1));
    EXPECT_FALSE(lines.Add(otherUfrag)) << "same key";
    EXPECT_TRUE(lines.Add(msid2));
    lines.AddLineValue(otherUfrag).UpdateLineValue(SdpTestLines::Mid("0"));
    // The update of the absent mid fails too, but the earlier error from the add is kept.
    EXPECT_EQ(*lines.GetError(), "Unable to add sdp line: [" + Printed(otherUfrag) + "]");

    lines.UpdateLineValue(otherUfrag);
    // This index of the container runs by line number, which is what gives the lines their order
    // of output.
    const auto& byNumber = lines.GetLineEntries().get<SdpHasLineValueBuilder::ByLineNumber>();
    std::vector<std::pair<uint64_t, std::shared_ptr<ISdpLineValue>>> order;
    for (const auto& entry : byNumber) {
        order.emplace_back(entry.GetLineNumber(), entry.GetLineValue());
    }
    using Entry = std::pair<uint64_t, std::shared_ptr<ISdpLineValue>>;
    EXPECT_EQ(order, (std::vector<Entry>{{0, otherUfrag}, {1, msid1}, {3, msid2}}))
        << "the refused add consumed number 2; the update kept number 0";

    SdpHasLineValueBuilder::AttributeLineRange range;
    ASSERT_TRUE(lines.TryGetAttributeLines(SdpAttributeValueType::kMsid, &range));
    EXPECT_EQ(std::distance(range.begin(), range.end()), 2);
    // Removing and adding again does not restore the old place: msid1 had number 1 and now comes
    // last, after msid2 with number 3.
    EXPECT_TRUE(lines.Remove(msid1));
    EXPECT_TRUE(lines.Add(msid1));
    EXPECT_EQ(lines.GetLineEntries().get<SdpHasLineValueBuilder::ByLineNumber>().rbegin()->GetLineValue(), msid1);
}

// The container keeps attribute lines in a table of their own beside the table of all lines, and a
// removal has to reach both. The three ssrc lines are all accepted because they differ in id or in
// attribute name.
TEST(SdpHasLineValueBuilderTest, RemovingAllLinesOfATypeKeepsBothTablesInStep) {
    SdpHasLineValueBuilder lines;
    lines.AddLineValue(SdpTestLines::Ssrc(1, "cname", std::string("c")))
        .AddLineValue(SdpTestLines::Ssrc(1, "msid", std::string("s t")))
        .AddLineValue(SdpTestLines::Ssrc(2, "cname", std::string("c")))
        .AddLineValue(SdpTestLines::Mid("0"));
    // No fmtp line was added, and the Try variant treats that as nothing to do and records no
    // error.
    lines.TryWithoutAttributeLines(SdpAttributeValueType::kSsrc).TryWithoutAttributeLines(SdpAttributeValueType::kFmtp);
    EXPECT_FALSE(lines.ContainsAttributeLine(SdpAttributeValueType::kSsrc));
    EXPECT_EQ(lines.GetLineEntries().size(), 1u);
    EXPECT_EQ(lines.GetAttributeLineEntries().size(), 1u);
    EXPECT_FALSE(lines.GetError());
    // The stored mid has the value 0, yet asking to remove mid 1 takes it out, since the value is
    // not part of the key.
    lines.WithoutLineValue(SdpTestLines::Mid("1"));
    EXPECT_TRUE(lines.GetLineEntries().empty()) << "removal goes by key";
    // Now there is no mid left, and this variant records an error for a missing line.
    lines.WithoutLineValue(SdpTestLines::Mid("1"));
    EXPECT_NE(lines.GetError()->find("Unable to remove sdp line: ["), std::string::npos);
}

TEST(SdpMediaBuilderTest, MediaLevelErrorsAndReasons) {
    tavrin::protocol::sdp::test::SdpTestObjects objects;
    auto builder = objects.mediaBuilderFactory->CreateSdpMediaBuilder();
    std::string reason;
    builder->WithMediaLineValue(SdpTestLines::Media("video", 9, "RTP/AVPF", {96}));
    EXPECT_FALSE(builder->VerifyAbilityToBuild(&reason));
    EXPECT_EQ(reason,
              "The following variables need to be set but not all were: indexInParentSdp_[0], mediaLineValue_[1]");
    EXPECT_NE(ExceptionText([&builder] { builder->BuildSdpMedia(); }).find(reason), std::string::npos);

    // Two errors are provoked: the semantic line is not allowed in a section, and the second mid
    // repeats the key of the first. Setting the index, for which 0 counts as a value, rules out
    // the message about missing variables.
    const auto semantic = SdpTestLines::MsidSemantic("WMS", {});
    builder->WithIndexInParentSdp(0)
        .AddLineValue(semantic)
        .AddLineValue(SdpTestLines::Mid("0"))
        .AddLineValue(SdpTestLines::Mid("1"));
    EXPECT_FALSE(builder->VerifyAbilityToBuild(&reason));
    EXPECT_EQ(reason,
              "Can't build SdpMedia with the following error: [Line value being added to SdpMedia isn't a "
              "media-level attribute: [" +
                  Printed(semantic) + "]]")
        << "the own error wins over the line builder's";
}

// Starting from a finished section takes over its index, media line and attributes. The updated
// mid keeps its place before sendrecv, and the new rtcp-mux goes to the end.
TEST(SdpMediaBuilderTest, EditingAnExistingSection) {
    tavrin::protocol::sdp::test::SdpTestObjects objects;
    auto original = objects.mediaBuilderFactory->CreateSdpMediaBuilder();
    original->WithIndexInParentSdp(3)
        .WithMediaLineValue(SdpTestLines::Media("video", 9, "RTP/AVPF", {96}))
        .AddLineValue(SdpTestLines::Mid("0"))
        .AddLineValue(SdpTestLines::Raw(SdpAttributeValueType::kSendRecv));
    const auto media = original->BuildSdpMedia();

    auto editor = objects.mediaBuilderFactory->CreateSdpMediaBuilder();
    editor->WithSdpMedia(media)
        .UpdateLineValue(SdpTestLines::Mid("v"))
        .AddLineValue(SdpTestLines::Raw(SdpAttributeValueType::kRtcpMux));
    const auto edited = editor->BuildSdpMedia();
    EXPECT_EQ(edited->GetIndexInParentSdp(), 3u);
    EXPECT_EQ(SdpTestWriter::WriteLines(*edited),
              (std::vector<std::string>{"m=video 9 RTP/AVPF 96", "a=mid:v", "a=sendrecv", "a=rtcp-mux"}));
    // The media line counts among the section's lines, so taking it over from the source must not
    // leave it there twice.
    EXPECT_EQ(edited->Count(SdpLineValueType::kMediaNameAndTransportAddress), 1u);
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
