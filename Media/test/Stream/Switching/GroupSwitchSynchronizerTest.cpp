// Switches between groups carried out on the payloads: nothing changes before a switch is
// prepared, the group left plays until its clearance is accepted and it has nothing more to put
// out, clearances for other groups are dropped, a switch prepared while the previous one is still
// pending completes on its own clearance, and clearances may come from another thread.
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Media/Stream/Switching/Groups/GroupSwitchStateFactory.h"
#include "Media/Stream/Switching/Groups/GroupSwitchSynchronizerFactory.h"
#include "Pipeline/PayloadBuilder.h"
#include "Stream/Switching/Groups/GroupContextInternal.h"
#include "Stream/Switching/Groups/IGroupSwitchSynchronizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace groups {
namespace {

using pipeline::Payload;
using std::chrono::microseconds;
using Numbers = std::vector<uint64_t>;

// Runs whole switches through the synchronizer. PreparePendingSwitch names the group left and the
// group switched to, ClearForSwitch hands in a clearance, and ProcessPayload takes that clearance
// up and returns what may go out. The ids of completed switches collect in completed_.
class GroupSwitchSynchronizerTest : public testing::Test {
protected:
    GroupSwitchSynchronizerTest() {
        const auto disposables = std::make_shared<disposable::DisposableFactory>();
        const auto observables = std::make_shared<observable::ObservableFactory>(
            std::make_shared<observable::ObservableUtilities>(disposables), disposables);
        GroupSwitchSynchronizerFactory factory(
            observables, std::make_shared<GroupSwitchStateFactory>(),
            std::make_shared<logging::Logger>("Switching:Group", boost::none, false));
        synchronizer_ = factory.CreateGroupSwitchSynchronizer(
            [this](const IGroupSwitchSynchronizer::TimePoint&, const GroupContextInternal& group) {
                // Read at the time of the call, so a test can let a group fail after the
                // synchronizer was built. The initial 0 matches none of the groups, whose ids
                // start at 1.
                return group.groupId == failedGroup_;
            },
            "GroupsStrategy[test]");
        // The handle is kept in completion_ for the life of the fixture. From the group pointer
        // only the id is stored, so nothing here depends on how long the pointer stays valid.
        completion_ = synchronizer_->GetSwitchCompletedObservable()->Subscribe(
            observable::Subscriber<const GroupContextInternal*, std::exception>(
                [this](const GroupContextInternal* group) { completed_.push_back(group->groupId); }));
    }

    // The time stamp follows from the sequence number, 20000 apart: number 5 lies at 100000. The
    // clock time is always 0, so these tests depend on payload durations and not on elapsed time.
    Numbers Process(const GroupContextInternal& group, uint64_t sequenceNumber, int64_t duration = 20000) {
        pipeline::PayloadBuilder builder;
        const auto payload = builder.WithMediaType(pipeline::MediaType::kRtp)
                                 .WithSequenceNumber(sequenceNumber)
                                 .WithTimeStamp(microseconds(static_cast<int64_t>(sequenceNumber) * 20000))
                                 .WithDuration(microseconds(duration))
                                 .BuildPayload();
        Numbers numbers;
        for (const auto& out :
             synchronizer_->ProcessPayload(IGroupSwitchSynchronizer::TimePoint(microseconds(0)), group, payload)) {
            numbers.push_back(out->GetSequenceNumber());
        }
        return numbers;
    }

    GroupContextInternal a_{1, GroupType::kOverlap, nullptr};
    GroupContextInternal b_{2, GroupType::kOverlap, nullptr};
    GroupContextInternal c_{3, GroupType::kOverlap, nullptr};
    GroupContextInternal insertion_{4, GroupType::kInsertion, nullptr};
    Identifier failedGroup_ = 0;
    std::shared_ptr<IGroupSwitchSynchronizer> synchronizer_;
    std::unique_ptr<disposable::IDisposable> completion_;
    std::vector<Identifier> completed_;
};

TEST_F(GroupSwitchSynchronizerTest, PayloadsPassUnchangedBeforeAnySwitch) {
    EXPECT_EQ(Process(a_, 1), Numbers{1});
    EXPECT_EQ(Process(b_, 2), Numbers{2});
    EXPECT_FALSE(synchronizer_->IsSwitchInProgress());
    // The first switch cannot leave an insertion group, as the initial state has to be an overlap
    // group. The refused call must not leave a half-prepared switch behind, which the next line
    // checks.
    EXPECT_THROW(synchronizer_->PreparePendingSwitch(insertion_, a_), system::TavrinException);
    EXPECT_FALSE(synchronizer_->IsSwitchInProgress());
}

TEST_F(GroupSwitchSynchronizerTest, AClearanceHandedInEarlyCompletesTheSwitchAtTheNextPayload) {
    // The clearance names the group to be left and is held until a payload comes in, so it may
    // arrive before the switch is prepared.
    synchronizer_->ClearForSwitch(a_, microseconds(0));
    synchronizer_->PreparePendingSwitch(a_, b_);
    EXPECT_TRUE(synchronizer_->IsSwitchInProgress());
    EXPECT_EQ(Process(b_, 100), Numbers{100}) << "cleared, allowed and put out in one call";
    EXPECT_EQ(completed_, std::vector<Identifier>{2});
    EXPECT_FALSE(synchronizer_->IsSwitchInProgress());
    EXPECT_EQ(Process(a_, 5), Numbers{}) << "the group left is over";
    EXPECT_EQ(Process(b_, 101), Numbers{101});
    // The completion is reported once for the switch and not again for later payloads of the new
    // group.
    EXPECT_EQ(completed_, std::vector<Identifier>{2});
    // The current group is now b, and a new switch has to start from there.
    EXPECT_THROW(synchronizer_->PreparePendingSwitch(a_, c_), system::TavrinException) << "a is not current";
}

TEST_F(GroupSwitchSynchronizerTest, TheGroupLeftPlaysOnItsSwitchDelayAndOtherClearancesAreDropped) {
    synchronizer_->PreparePendingSwitch(a_, b_);
    // Taken up by the next payload, whichever group that belongs to, and discarded there because a
    // is the group being left. It is not kept for a later switch away from b.
    synchronizer_->ClearForSwitch(b_, microseconds(0));
    EXPECT_EQ(Process(a_, 1), Numbers{1}) << "a clearance for the group switched to is dropped";
    EXPECT_EQ(Process(b_, 100), Numbers{});
    synchronizer_->ClearForSwitch(c_, microseconds(0));
    // This replaces the clearance for c, which no payload has taken up yet.
    synchronizer_->ClearForSwitch(a_, microseconds(40000));  // only the latest counts
    // Takes up the clearance and uses 20000 of its 40000. Payload 3 uses the rest.
    EXPECT_EQ(Process(a_, 2), Numbers{2});
    EXPECT_EQ(Process(c_, 300), Numbers{300}) << "a third group passes";
    EXPECT_EQ(Process(b_, 101), Numbers{});
    EXPECT_TRUE(completed_.empty());
    EXPECT_EQ(Process(a_, 3), Numbers{3}) << "the switch delay is used up";
    // The switch completes within the last payload of a, before b has put anything out.
    EXPECT_EQ(completed_, std::vector<Identifier>{2});
    EXPECT_EQ(Process(b_, 102), Numbers{102});
}

TEST_F(GroupSwitchSynchronizerTest, AFailedGroupIsLeftAtOnce) {
    failedGroup_ = 1;
    synchronizer_->PreparePendingSwitch(a_, b_);
    synchronizer_->ClearForSwitch(a_, microseconds(40000));
    // No payload of a is needed to use up the 40000, as the failed group is over as soon as the
    // clearance is taken up.
    EXPECT_EQ(Process(b_, 100), Numbers{100});
    EXPECT_EQ(completed_, std::vector<Identifier>{2});
}

TEST_F(GroupSwitchSynchronizerTest, ASwitchPreparedWhileThePreviousIsPendingCompletesOnItsOwnClearance) {
    synchronizer_->PreparePendingSwitch(a_, b_);
    synchronizer_->ClearForSwitch(a_, microseconds(100000));
    // This payload has to come before the next clearance. Only one clearance is held, so the one
    // for b would otherwise replace the one for a.
    EXPECT_EQ(Process(a_, 1), Numbers{1}) << "cleared; a plays on its switch delay";
    // b has not started yet, but as the target of the pending switch it can already be the group
    // left by the next one.
    synchronizer_->PreparePendingSwitch(b_, c_);
    synchronizer_->ClearForSwitch(b_, microseconds(0));
    EXPECT_EQ(Process(c_, 300), Numbers{300}) << "the clearance of b is taken up and c starts";
    // Group a still had 80000 of its delay left, yet c starts. The switch to b is skipped over and
    // never reported, so the list holds just 3.
    EXPECT_EQ(completed_, std::vector<Identifier>{3});
    EXPECT_FALSE(synchronizer_->IsSwitchInProgress());
}

// One thread keeps handing in clearances while the other processes payloads. Those for c must be
// dropped every time, so that no switch completes during the loop.
TEST_F(GroupSwitchSynchronizerTest, ClearancesFromAnotherThreadWhilePayloadsFlow) {
    std::atomic<bool> stop{false};
    synchronizer_->PreparePendingSwitch(a_, b_);
    std::thread clearing([&] {
        while (!stop.load()) {
            synchronizer_->ClearForSwitch(c_, microseconds(0));
        }
        // Handed in after the loop and by the same thread, so no clearance for c can replace it.
        synchronizer_->ClearForSwitch(a_, microseconds(0));
    });
    for (uint64_t index = 0; index < 2000; ++index) {
        Process(a_, index);
    }
    stop = true;
    // Joining first makes sure that the clearance for a is in place before the payload of b looks
    // for it.
    clearing.join();
    // Handing in a clearance completes nothing by itself. That takes a call to ProcessPayload,
    // which comes next.
    EXPECT_TRUE(completed_.empty());
    EXPECT_EQ(Process(b_, 5000), Numbers{5000});
    EXPECT_EQ(completed_, std::vector<Identifier>{2});
}

}  // namespace
}  // namespace groups
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
