/*
 * Builds descriptions and media sections directly from containers of lines and sections, then
 * checks lookup by type, order, printed text and the lifetime of the registrations they hold. The
 * fixture passes one disposable factory to each description and section it makes. EndCounter turns
 * the end of a registration into a number, which tests read after dropping the shared pointer to
 * its holder. Two further tests, which do without the fixture, cover when attribute lines have
 * equal keys and how they print.
 */
#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpUnknownAttributeValue.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <atomic>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using tavrin::protocol::sdp::test::SdpTestLines;
using LineContainer = SdpHasLineValueBuilder::LineContainer;

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream text;
    printable.Print(&text);
    return text.str();
}

// Counts how many of its registrations have ended.
class EndCounter {
public:
    // The callback captures this, so the counter must outlive its registrations. The tests declare
    // the counter before the descriptions and sections, which are therefore destroyed first.
    std::unique_ptr<disposable::IDisposable> Registration() {
        return factory_.CreateAllDisposable([this] { ++ended_; });
    }
    int Ended() const { return ended_; }

private:
    disposable::DisposableFactory factory_;
    std::atomic<int> ended_{0};
};

class SdpTest : public ::testing::Test {
protected:
    std::shared_ptr<Sdp> MakeSdp(const LineContainer& lines,
                                 const std::map<unsigned int, std::shared_ptr<SdpMedia>>& medias = {}) {
        return std::make_shared<Sdp>(lines, medias, objects_.disposableFactory);
    }
    // Port, protocol and payload type are fixed and no further lines are added, so sections differ
    // only by index, kind and object identity.
    std::shared_ptr<SdpMedia> MakeMedia(uint64_t index, const std::string& kind) {
        return std::make_shared<SdpMedia>(index, SdpTestLines::Media(kind, 9, "RTP/AVPF", {96}), LineContainer(),
                                          objects_.disposableFactory);
    }

    tavrin::protocol::sdp::test::SdpTestObjects objects_;
};

TEST_F(SdpTest, EmptyDescriptionAnswersNothingAndLeavesVectorsAlone) {
    const auto sdp = MakeSdp(LineContainer());
    // Both vectors start with content, one line here and two empty entries below, so a failed
    // lookup that cleared or resized them would show in the size checks.
    ISdpHasLineValue::LineValues lines{SdpTestLines::Text('v', "0")};
    ISdpHasLineValue::AttributeLineValues attributeLines(2);
    for (const auto type : {SdpLineValueType::kAttribute, SdpLineValueType::kProtocolVersion}) {
        EXPECT_EQ(sdp->Count(type), 0u);
        EXPECT_FALSE(sdp->TryGetLines(type, &lines));
    }
    EXPECT_FALSE(sdp->TryGetAttributeLines(SdpAttributeValueType::kGroup, &attributeLines));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(attributeLines.size(), 2u);
    EXPECT_TRUE(sdp->GetLineValues().empty());
    EXPECT_EQ(Printed(*sdp), "Sdp[]");
}

TEST_F(SdpTest, LinesComeBackInLineNumberOrderWhateverTheirNumbers) {
    const auto v = SdpTestLines::Text('v', "0");
    const auto s = SdpTestLines::Text('s', "-");
    const auto t = SdpTestLines::Text('t', "0 0");
    LineContainer lines;
    // The numbers serve only as sort keys: inserted as 5, 2, 9 with gaps between them, the lines
    // must come back as v (2), s (5), t (9).
    lines.insert(SdpLineAndEntry(5, s));
    lines.insert(SdpLineAndEntry(2, v));
    lines.insert(SdpLineAndEntry(9, t));
    const auto sdp = MakeSdp(lines);
    EXPECT_EQ(sdp->GetLineValues(), (ISdpHasLineValue::LineValues{v, s, t}));
    // Starts with the t line to show that a successful lookup replaces the old content; appending
    // would leave two lines.
    ISdpHasLineValue::LineValues found{t};
    ASSERT_TRUE(sdp->TryGetLines(SdpLineValueType::kSessionName, &found));
    EXPECT_EQ(found, (ISdpHasLineValue::LineValues{s}));
    EXPECT_EQ(sdp->LineValuesEnd() - sdp->LineValuesBegin(), 3);
}

TEST_F(SdpTest, AttributeLinesAreFoundByTypeInLineOrder) {
    const auto bundle = SdpTestLines::Group("BUNDLE", {"0", "1"});
    const auto lipSync = SdpTestLines::Group("LS", {"0", "1"});
    const auto semantic = SdpTestLines::MsidSemantic("WMS", {"s"});
    LineContainer lines;
    lines.insert(SdpLineAndEntry(0, bundle));
    // Sits between the two groups, so the group lookup has to step over it and still return bundle
    // before lipSync.
    lines.insert(SdpLineAndEntry(1, semantic));
    lines.insert(SdpLineAndEntry(2, lipSync));
    const auto sdp = MakeSdp(lines);

    ISdpHasLineValue::AttributeLineValues groups;
    ASSERT_TRUE(sdp->TryGetAttributeLines(SdpAttributeValueType::kGroup, &groups));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], bundle);
    EXPECT_EQ(groups[1], lipSync);
    // Count goes by line type, so both groups and the semantic line add up to three; only the
    // attribute type tells them apart.
    EXPECT_EQ(sdp->Count(SdpLineValueType::kAttribute), 3u);
    EXPECT_TRUE(sdp->ContainsAttributeLines(SdpAttributeValueType::kMsidSemantic));
    EXPECT_FALSE(sdp->ContainsAttributeLines(SdpAttributeValueType::kIceUfrag));
}

TEST_F(SdpTest, SectionsAreListedInIndexOrder) {
    const auto audio = MakeMedia(0, "audio");
    const auto video = MakeMedia(1, "video");
    const auto data = MakeMedia(2, "application");
    // The keys are written as 2, 0, 1, but std::map sorts them before the description sees them.
    // The comparison is by pointer, so the description must hand out the very sections it was
    // given.
    const auto sdp = MakeSdp(LineContainer(), {{2, data}, {0, audio}, {1, video}});
    EXPECT_EQ(sdp->GetSdpMedias(), (Sdp::SdpMedias{audio, video, data}));
}

TEST_F(SdpTest, PrinterSeparatesLinesAndSections) {
    LineContainer lines;
    lines.insert(SdpLineAndEntry(0, SdpTestLines::Text('v', "0")));
    const std::string line = "SdpUnknownLineValue[Type[kProtocolVersion], Value[0]]";
    const std::string section =
        "SdpMedia[SdpMediaLineValue[Media[audio], Port[9], NumberOfPorts[N/A], Protocol[RTP/AVPF], Formats[96]]]";

    // A line brings its separator with it even when nothing follows, hence the trailing comma and
    // space; a section on its own brings none.
    EXPECT_EQ(Printed(*MakeSdp(lines)), "Sdp[" + line + ", ]");
    EXPECT_EQ(Printed(*MakeSdp(LineContainer(), {{0, MakeMedia(0, "audio")}})), "Sdp[" + section + "]");
    EXPECT_EQ(Printed(*MakeSdp(lines, {{0, MakeMedia(0, "audio")}})), "Sdp[" + line + ", " + section + "]");
}

TEST_F(SdpTest, RegistrationsEndWithTheDescriptionThatHoldsThem) {
    EndCounter counter;
    auto first = MakeSdp(LineContainer());
    auto next = MakeSdp(LineContainer());
    first->AddDisposableRegistration(counter.Registration());
    first->AddDisposableRegistration(counter.Registration());
    // Moves the two registrations held so far. The third is added afterwards and stays with first,
    // so dropping first ends 1 and dropping next ends the other 2.
    first->TransferDisposableRegistration(next);
    first->AddDisposableRegistration(counter.Registration());

    first.reset();
    EXPECT_EQ(counter.Ended(), 1) << "only the registration added after the transfer";
    next.reset();
    EXPECT_EQ(counter.Ended(), 3);
}

TEST_F(SdpTest, ATransferBeforeAnyRegistrationLeavesBothSidesHoldingTheirOwn) {
    EndCounter counter;
    auto first = MakeSdp(LineContainer());
    auto next = MakeSdp(LineContainer());
    // There is nothing to move yet, and the call must not tie the two together: what is added to
    // first later still belongs to first.
    first->TransferDisposableRegistration(next);
    first->AddDisposableRegistration(counter.Registration());
    next->AddDisposableRegistration(counter.Registration());
    next->AddDisposableRegistration(counter.Registration());
    // Next already holds two registrations, so the moved one has to join them, not replace them: 0
    // end with first, then 2 + 1 = 3 with next.
    first->TransferDisposableRegistration(next);

    first.reset();
    EXPECT_EQ(counter.Ended(), 0) << "the first one's registration went with the second transfer";
    next.reset();
    EXPECT_EQ(counter.Ended(), 3);
}

TEST_F(SdpTest, RegistrationsAddedFromSeveralThreadsAtOnceAllEnd) {
    constexpr int kThreads = 4;
    constexpr int kEach = 50;
    EndCounter counter;
    auto sdp = MakeSdp(LineContainer(), {{0, MakeMedia(0, "audio")}});
    auto media = sdp->GetSdpMedias()[0];
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    // All 2 * 4 * 50 = 400 registrations are made beforehand, so the threads compete only in the
    // calls that add them, not in the factory.
    for (int index = 0; index < 2 * kThreads * kEach; ++index) {
        registrations.push_back(counter.Registration());
    }
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread number is captured by value because the loop changes it while threads start;
        // the rest is captured by reference and lives until the joins.
        threads.emplace_back([&, thread] {
            // Holds each thread back until all exist, so that their calls overlap instead of
            // running one thread after the other.
            while (!go.load()) {
            }
            for (int index = 0; index < kEach; ++index) {
                // Gives each thread its own slots, so no two threads move from the same pointer.
                // Thread 1 at index 3 gets 2 * (50 + 3) = 106: slot 106 goes to the description
                // and 107 to the section.
                const int base = 2 * (thread * kEach + index);
                sdp->AddDisposableRegistration(std::move(registrations[base]));
                media->AddDisposableRegistration(std::move(registrations[base + 1]));
            }
        });
    }
    go = true;
    // The joins must come before the resets, since the threads use sdp and media by reference.
    for (auto& thread : threads) {
        thread.join();
    }
    // Ends the description's own 200 registrations. The section loses one owner, but media keeps
    // it alive, so its 200 end only at the next reset.
    sdp.reset();
    EXPECT_EQ(counter.Ended(), kThreads * kEach) << "the section is still held";
    media.reset();
    EXPECT_EQ(counter.Ended(), 2 * kThreads * kEach);
}

TEST_F(SdpTest, SectionRegistrationsMoveToTheSectionThatReplacesIt) {
    EndCounter counter;
    auto old = MakeMedia(0, "audio");
    auto replacement = MakeMedia(0, "audio");
    old->AddDisposableRegistration(counter.Registration());
    old->TransferDisposableRegistration(replacement);
    old.reset();
    // Zero shows that the registration was neither left behind in the old section nor ended by the
    // move.
    EXPECT_EQ(counter.Ended(), 0);
    replacement.reset();
    EXPECT_EQ(counter.Ended(), 1);
}

TEST(SdpAttributeLineValueTest, KeysFollowTypeDescriptionAndValueKey) {
    const auto ssrc = [](SdpMediaSsrc number, const char* cname) {
        return SdpTestLines::Ssrc(number, "cname", std::string(cname));
    };
    // Fills in the content by hand with a null value, so that keys are compared with the value
    // absent on both sides and on one side only.
    const auto untyped = [](SdpAttributeValueType type) {
        return std::make_shared<SdpAttributeLineValue>(SdpAttributeLineValueContent{type, nullptr, boost::none});
    };
    // An ssrc line's key covers the number and the attribute but not the attribute's value, so
    // cname x and cname y of ssrc 1 match. For an unknown attribute the name counts as well, and a
    // line without one differs from a line that has it.
    struct Case {
        const char* name;
        std::shared_ptr<ISdpLineValue> a;
        std::shared_ptr<ISdpLineValue> b;
        bool same;
    } cases[] = {
        {"same ssrc and attribute, other value", ssrc(1, "x"), ssrc(1, "y"), true},
        {"other ssrc", ssrc(1, "x"), ssrc(2, "x"), false},
        {"raw lines of two types", SdpTestLines::Raw(SdpAttributeValueType::kSendRecv),
         SdpTestLines::Raw(SdpAttributeValueType::kRecvOnly), false},
        {"unknown with and without name", SdpTestLines::Unknown("rid", std::string("h send")),
         SdpTestLines::Raw(SdpAttributeValueType::kUnknownAttribute, std::string("h send")), false},
        {"unknown names differ", SdpTestLines::Unknown("rid", std::string("h")),
         SdpTestLines::Unknown("ris", std::string("h")), false},
        {"unknown same name and text", SdpTestLines::Unknown("rid", std::string("h")),
         SdpTestLines::Unknown("rid", std::string("h")), true},
        {"both without value", untyped(SdpAttributeValueType::kMid), untyped(SdpAttributeValueType::kMid), true},
        {"one without value", untyped(SdpAttributeValueType::kMid), SdpTestLines::Mid("0"), false},
        {"not an attribute line", SdpTestLines::Mid("0"), SdpTestLines::Text('s', "-"), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a->KeyEquals(*c.b), c.same) << c.name;
        // Equal keys with different hashes would be missed in a hashed container. Different keys
        // may share a hash, so nothing is asked of them.
        if (c.same) {
            EXPECT_EQ(c.a->KeyHash(), c.b->KeyHash()) << c.name;
        }
    }
}

TEST(SdpAttributeLineValueTest, PrinterNamesAttributeValueAndUnknownName) {
    // The name part is printed for a line that has one; the x-playout-delay line below ends after
    // its value, with its unset optional parts shown as N/A.
    EXPECT_EQ(Printed(*SdpTestLines::Unknown("rid", std::string("h send"))),
              "SdpAttributeLineValue[Attribute[unknown attribute], Value[SdpUnknownAttributeValue[Value[h send]]], "
              "Unknown Attribute Desription [rid]]");
    EXPECT_EQ(Printed(*SdpTestLines::XInterval(SdpAttributeValueType::kXPlayoutDelay, 230)),
              "SdpAttributeLineValue[Attribute[x-playout-delay], Value[SdpXPlayoutDelayAttributeValue[Value="
              "SdpGenericIntervalAttributeValueContent[Interval=230ms, StdDevMultiple=N/A, MaxInterval=N/A]]]]");
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
