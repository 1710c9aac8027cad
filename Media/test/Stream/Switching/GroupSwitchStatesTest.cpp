// One group's part in a switch between groups: which of its payloads pass, wait in its cache or are
// dropped, and when the group switched to may start, for the four pairs of overlap and insertion
// groups.
#include "Common/System/TavrinException.h"
#include "Media/Stream/Switching/Groups/GroupSwitchStateFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Stream/Switching/Groups/GroupContextInternal.h"
#include "Stream/Switching/Groups/IGroupSwitchState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {
namespace {

using pipeline::Payload;
using std::chrono::microseconds;
using TimePoint = IGroupSwitchState::TimePoint;

// Every test builds its own chain of states: the factory makes the first one, and PrepareSwitchTo
// on a state returns the state of the next group, linked to it. A test then feeds payloads by hand
// and compares the sequence numbers that come out, so it sees what passes and in which order.
class GroupSwitchStatesTest : public testing::Test {
protected:
    // Times are in microseconds. The default duration of 20000 is the unit the delays below are
    // counted in: a switch delay of 100000 is five such payloads.
    static std::shared_ptr<Payload> At(uint64_t sequenceNumber, int64_t timestamp, int64_t duration = 20000) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(pipeline::MediaType::kRtp)
            .WithSequenceNumber(sequenceNumber)
            .WithTimeStamp(microseconds(timestamp))
            .WithDuration(microseconds(duration))
            .BuildPayload();
    }

    // The sequence numbers that leave the state for the payload (or none).
    std::vector<uint64_t> Produce(IGroupSwitchState& state, const std::shared_ptr<Payload>& payload = nullptr,
                                  int64_t now = 0) {
        std::vector<std::shared_ptr<Payload>> output;
        // Without a payload the state gets boost::none and just the time, which is how a test asks
        // for cached payloads that are due without adding a new one.
        state.ProducePayloads(TimePoint(microseconds(now)), payload ? boost::make_optional(payload) : boost::none,
                              &output);
        std::vector<uint64_t> numbers;
        for (const auto& out : output) {
            numbers.push_back(out->GetSequenceNumber());
        }
        return numbers;
    }

    using Numbers = std::vector<uint64_t>;

    const std::shared_ptr<GroupSwitchStateFactory> factory_ = std::make_shared<GroupSwitchStateFactory>();
    // The ids and types are all these groups carry, as no input is set. The ids show up again in
    // the tests, as in the error text for group 3.
    GroupContextInternal overlapA_{1, GroupType::kOverlap, nullptr};
    GroupContextInternal overlapB_{2, GroupType::kOverlap, nullptr};
    GroupContextInternal insertionC_{3, GroupType::kInsertion, nullptr};
    GroupContextInternal insertionD_{4, GroupType::kInsertion, nullptr};
};

TEST_F(GroupSwitchStatesTest, TheFirstGroupMustBeAnOverlapGroup) {
    try {
        factory_->CreateInitialGroupSwitchState(insertionC_);
        // Reached if nothing was thrown. FAIL ends the test with a failure and does not land in
        // the catch block below.
        FAIL();
    } catch (const system::TavrinException& exception) {
        // Only this part of the message is compared, so text around it may change, but the type
        // name and the id must stay in it.
        EXPECT_NE(std::string(exception.what())
                      .find("Initial group type is expected to be Overlap, received [Insertion] with id [3]"),
                  std::string::npos)
            << exception.what();
    }
}

TEST_F(GroupSwitchStatesTest, OverlapToOverlapPassesTheSwitchDelayWorthThenTheNextGroup) {
    const auto from = factory_->CreateInitialGroupSwitchState(overlapA_);
    const auto to = from->PrepareSwitchTo(overlapB_);
    EXPECT_EQ(to->GetGroupId(), 2u);
    EXPECT_EQ(Produce(*to, At(100, 0)), Numbers{}) << "dropped until allowed";
    EXPECT_EQ(Produce(*from, At(2, 20000)), Numbers{2}) << "plays on until allowed";
    // Sets the amount the group left may still put out. It is counted in payload durations: 40000
    // stays 40000 after payload 3 with no duration, is 20000 after payload 4 and 0 after payload
    // 5.
    from->AllowSwitch(microseconds(40000), false);
    EXPECT_TRUE(from->HasMorePayloadsToProduce());
    EXPECT_EQ(Produce(*from, At(3, 40000, 0)), Numbers{3}) << "no duration: the amount stays";
    EXPECT_EQ(Produce(*from, At(4, 40000)), Numbers{4});
    // Still 20000 to go on the group left, so this payload is dropped for good: 102 later comes
    // out alone, as an overlap group caches nothing.
    EXPECT_EQ(Produce(*to, At(101, 40000)), Numbers{});
    EXPECT_EQ(Produce(*from, At(5, 60000)), Numbers{5}) << "uses the amount up, still put out";
    EXPECT_FALSE(from->HasMorePayloadsToProduce());
    EXPECT_EQ(Produce(*from, At(6, 80000)), Numbers{});
    // Nobody calls AllowSwitch on this state. It was allowed through the link when payload 5 used
    // up the amount of the group before it.
    EXPECT_EQ(Produce(*to, At(102, 80000)), Numbers{102});
    EXPECT_TRUE(to->HasMorePayloadsToProduce());
    // Once the switch is done the old state refuses a second clearance and a second successor.
    EXPECT_THROW(from->AllowSwitch(microseconds(0), false), system::TavrinException);
    EXPECT_THROW(from->PrepareSwitchTo(overlapB_), system::TavrinException);
}

TEST_F(GroupSwitchStatesTest, AFailedGroupLetsTheNextStartAtOnce) {
    const auto from = factory_->CreateInitialGroupSwitchState(overlapA_);
    const auto to = from->PrepareSwitchTo(overlapB_);
    // The second argument marks the group as failed. The 40000 is then not waited for, since a
    // failed group may never send the payloads that would use it up.
    from->AllowSwitch(microseconds(40000), true);
    EXPECT_FALSE(from->HasMorePayloadsToProduce());
    EXPECT_EQ(Produce(*to, At(100, 0)), Numbers{100});
}

TEST_F(GroupSwitchStatesTest, InsertionCachesFromTheStartAndReleasesInOrderOnceAllowed) {
    const auto from = factory_->CreateInitialGroupSwitchState(overlapA_);
    const auto to = from->PrepareSwitchTo(insertionC_);
    // Fed out of order on purpose, 102, 100, 101, to show that the cache sorts by sequence number
    // and not by arrival.
    EXPECT_EQ(Produce(*to, At(102, 40000)), Numbers{});
    EXPECT_EQ(Produce(*to, At(100, 0)), Numbers{});
    EXPECT_EQ(Produce(*to, At(100, 999)), Numbers{}) << "a second payload of one number is ignored";
    EXPECT_EQ(Produce(*to, At(101, 20000)), Numbers{});
    EXPECT_TRUE(to->HasMorePayloadsToProduce());
    // With a delay of 0 the overlap group has nothing left to play, so the insertion is allowed at
    // once and may keep nothing back. The cached payloads come out at its next ProducePayloads
    // call, even one without a payload.
    from->AllowSwitch(microseconds(0), false);
    EXPECT_EQ(Produce(*to), (Numbers{100, 101, 102}));
    EXPECT_EQ(Produce(*to, At(103, 60000)), Numbers{103});
}

TEST_F(GroupSwitchStatesTest, InsertionKeepsItsDelayWorthCached) {
    const auto from = factory_->CreateInitialGroupSwitchState(overlapA_);
    const auto to = from->PrepareSwitchTo(insertionC_);
    from->AllowSwitch(microseconds(100000), false);
    // The overlap group passes its switch delay's worth, then allows the insertion with that delay.
    for (int index = 0; index < 5; ++index) {
        // The output does not matter here. Five payloads of 20000 use up the 100000, and that is
        // what allows the insertion.
        Produce(*from, At(static_cast<uint64_t>(10 + index), index * 20000));
    }
    EXPECT_FALSE(from->HasMorePayloadsToProduce());
    for (int index = 0; index < 4; ++index) {
        EXPECT_EQ(Produce(*to, At(static_cast<uint64_t>(100 + index), index * 20000)), Numbers{})
            << "spans " << (index + 1) * 20000 << "us, within the delay";
    }
    // The span runs from the start of the oldest cached payload to the end of the newest: 100 to
    // 104 cover 0 to 100000. Only a span above the delay releases something, so an equal one
    // stays.
    EXPECT_EQ(Produce(*to, At(104, 80000)), Numbers{}) << "spans exactly the delay";
    EXPECT_EQ(Produce(*to, At(105, 100000)), Numbers{100}) << "one more: the oldest goes";
    // The payload lasts 40000 and ends at 160000. With 101 at 20000 the span is 140000, with 102
    // it is 120000, and from 103 at 60000 it is exactly 100000, so two payloads go.
    EXPECT_EQ(Produce(*to, At(106, 120000, 40000)), (Numbers{101, 102}));
}

TEST_F(GroupSwitchStatesTest, InsertionToOverlapDropsTheCacheAndAllowsAtOnce) {
    const auto first = factory_->CreateInitialGroupSwitchState(overlapA_);
    const auto insertion = first->PrepareSwitchTo(insertionC_);
    first->AllowSwitch(microseconds(0), false);
    Produce(*insertion, At(100, 0));
    EXPECT_THROW(insertion->ClearAllCachedPayloads(), system::TavrinException) << "only while switched from";
    // Preparing the switch is enough to allow an overlap group after an insertion. Payload 200
    // passes before AllowSwitch is called, and payload 101 of the insertion is dropped from here
    // on.
    const auto overlap = insertion->PrepareSwitchTo(overlapB_);
    EXPECT_EQ(Produce(*overlap, At(200, 0)), Numbers{200}) << "allowed at once";
    EXPECT_EQ(Produce(*insertion, At(101, 20000)), Numbers{});
    // A clearance that comes after that is still accepted without an exception, but it brings
    // nothing back.
    insertion->AllowSwitch(microseconds(0), false);
    EXPECT_FALSE(insertion->HasMorePayloadsToProduce());
}

TEST_F(GroupSwitchStatesTest, InsertionToInsertionReleasesTheTailPacedByTheClock) {
    const auto start = factory_->CreateInitialGroupSwitchState(overlapB_);
    const auto paced = start->PrepareSwitchTo(insertionC_);
    start->AllowSwitch(microseconds(60000), false);
    for (int index = 0; index < 3; ++index) {
        Produce(*start, At(static_cast<uint64_t>(10 + index), index * 20000));
    }
    for (int index = 0; index < 4; ++index) {
        // All four arrive at a clock time of 1 s. The clock matters once the switch is allowed,
        // because the rest of the cache is then let out by time and no longer by new payloads.
        Produce(*paced, At(static_cast<uint64_t>(100 + index), index * 20000), 1000000);
    }
    // Cached 100..103 spanning 80 ms, delay 60 ms: 100 released at 1 s.
    const auto next = paced->PrepareSwitchTo(insertionD_);
    EXPECT_EQ(Produce(*next, At(300, 0)), Numbers{}) << "cached until the tail is out";
    // The 0 given here does not shorten the tail: it is still paced by the 60 ms this insertion
    // was allowed with.
    paced->AllowSwitch(microseconds(0), false);
    EXPECT_EQ(Produce(*paced, nullptr, 1000000), Numbers{}) << "60 ms left: the 60 ms tail waits";
    // 101 to 103 are 60 ms long. Dropping 101 leaves 40 ms, still above the 30 ms left, and
    // dropping 102 leaves 20 ms, which fits, so 103 waits for the next call.
    EXPECT_EQ(Produce(*paced, nullptr, 1030000), (Numbers{101, 102})) << "30 ms left: down to 30 ms of tail";
    EXPECT_TRUE(paced->HasMorePayloadsToProduce());
    EXPECT_EQ(Produce(*paced, nullptr, 1060000), Numbers{103});
    EXPECT_FALSE(paced->HasMorePayloadsToProduce());
    EXPECT_EQ(Produce(*next, At(301, 20000)), Numbers{}) << "the next group keeps the same delay";
    EXPECT_EQ(Produce(*next, At(302, 40000)), Numbers{});
    // 300 to 303 span 80 ms, over the 60 ms handed on from the previous insertion, so the oldest
    // goes. 300 had been cached before the tail was out and was not lost.
    EXPECT_EQ(Produce(*next, At(303, 60000)), Numbers{300});
}

}  // namespace
}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
