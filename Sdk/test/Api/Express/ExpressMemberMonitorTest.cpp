/*
 * Checks how a room member monitor turns a room's member list into Express members: which wrappers
 * survive an update, which are made anew and what subscribers receive. The tests drive the room
 * with SetMembers and read the lists recorded from MembersChanged(). Subscribing delivers the
 * current list at once, so values[0] is the state at subscription and later updates follow it.
 * Wrapper identity is compared by shared pointer, model identity by address through ModelsOf.
 */
#include "ExpressMemberFixture.h"

#include "Api/Express/IRoomMemberMonitor.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using api::express::IRoomMember;
using RoomMembers = api::express::IRoomMemberMonitor::RoomMembers;

class ExpressMemberMonitorTest : public ExpressMemberFixture {
protected:
    // Raw addresses tell apart two models with the same session id and name. The result owns
    // nothing, so it may only be compared while the models are alive.
    static std::vector<const tavrin::room::Member*> ModelsOf(const RoomMembers& members) {
        std::vector<const tavrin::room::Member*> models;
        for (const auto& member : members) {
            models.push_back(&member->GetModel());
        }
        return models;
    }

    const std::shared_ptr<api::room::Room> room_ = NewRoom();
    const Member a_ = NewMember("a", "A");
    const Member b_ = NewMember("b", "B");
    const Member c_ = NewMember("c", "C");
};

TEST_F(ExpressMemberMonitorTest, SessionsKeepTheirExpressMember) {
    const auto monitor = extensions_->CreateRoomMemberMonitor(room_);
    EXPECT_TRUE(monitor->GetCurrentRoomMembers().empty()) << "nothing mapped yet";
    const auto lists = ExpressMemberRecord(monitor->MembersChanged());
    ASSERT_EQ(lists->values.size(), 1u);
    EXPECT_TRUE(lists->values[0].empty());

    SetMembers(room_, {a_, b_});
    SetMembers(room_, {b_, a_, c_});
    ASSERT_EQ(lists->values.size(), 3u);
    // Copied out of the record, because later deliveries append to values and may move its
    // elements.
    const auto first = lists->values[1];
    const auto second = lists->values[2];
    EXPECT_EQ(ModelsOf(second), (std::vector<const tavrin::room::Member*>{b_.get(), a_.get(), c_.get()}))
        << "in the room's order";
    // The update went from {a, b} to {b, a, c}, so b moved from index 1 to 0 and must still be the
    // same wrapper.
    EXPECT_EQ(second[0], first[1]);
    EXPECT_EQ(second[1], first[0]);
    EXPECT_EQ(monitor->GetCurrentRoomMembers().size(), 3u);

    // Leaving and coming back makes a new Express member; a second subscription shares the table.
    SetMembers(room_, {b_});
    // The copy in first still holds the old wrapper of a, so a new wrapper cannot reuse its
    // address and make the inequality check below fail by chance.
    SetMembers(room_, {a_, b_});
    const auto rejoined = lists->values.back();
    EXPECT_NE(rejoined[0], first[0]);
    EXPECT_EQ(rejoined[1], first[1]);
    const auto other = ExpressMemberRecord(monitor->MembersChanged());
    ASSERT_EQ(other->values.size(), 1u);
    EXPECT_EQ(other->values[0], rejoined);

    SetMembers(room_, {});
    EXPECT_TRUE(lists->values.back().empty());
    EXPECT_TRUE(monitor->GetCurrentRoomMembers().empty());
}

TEST_F(ExpressMemberMonitorTest, SessionListedTwice) {
    const auto monitor = extensions_->CreateRoomMemberMonitor(room_);
    const auto lists = ExpressMemberRecord(monitor->MembersChanged());
    // Shares session id "a" with a_ but is a separate model, so one update brings the same unknown
    // session twice.
    const Member otherA = NewMember("a", "Other A");
    SetMembers(room_, {a_, otherA});
    const auto fresh = lists->values.back();
    ASSERT_EQ(fresh.size(), 2u);
    EXPECT_NE(fresh[0], fresh[1]) << "new twice: two Express members";
    const auto table = monitor->GetCurrentRoomMembers();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0], fresh[0]) << "the first occurrence is kept";

    SetMembers(room_, {a_, a_, b_});
    const auto known = lists->values.back();
    ASSERT_EQ(known.size(), 3u);
    EXPECT_EQ(known[0], fresh[0]);
    EXPECT_EQ(known[1], fresh[0]) << "known: both entries are its one Express member";
}

TEST_F(ExpressMemberMonitorTest, ReplacedModelIsWrappedAnewAndTheUpdateGoesOn) {
    const auto monitor = extensions_->CreateRoomMemberMonitor(room_);
    const auto lists = ExpressMemberRecord(monitor->MembersChanged());
    SetMembers(room_, {a_, b_});
    const auto before = lists->values.back();

    // Must exist before the update below, since it is that update which logs the replaced model.
    const tavrin::test::CapturingLogSink log;
    const Member newA = NewMember("a", "Replaced");
    const Member newB = NewMember("b", "Replaced too");
    // Two replaced models come before a new member, which shows that the first replacement does
    // not cut the mapping short.
    EXPECT_NO_THROW(SetMembers(room_, {newA, newB, c_}));
    const auto after = lists->values.back();
    ASSERT_EQ(after.size(), 3u) << "every member is mapped";
    EXPECT_EQ(ModelsOf(after), (std::vector<const tavrin::room::Member*>{newA.get(), newB.get(), c_.get()}));
    EXPECT_NE(after[0], before[0]);
    EXPECT_NE(after[1], before[1]);
    EXPECT_EQ(monitor->GetCurrentRoomMembers().size(), 3u);
    EXPECT_TRUE(lists->errors.empty());
    EXPECT_TRUE(log.Contains("Member model [MemberData[SessionId=a, ScreenName=Replaced"));
    EXPECT_TRUE(log.Contains("] has changed address in between updates"));

    SetMembers(room_, {newA, newB, c_});
    EXPECT_EQ(lists->values.back(), after) << "the new wrappers are kept from then on";
}

TEST_F(ExpressMemberMonitorTest, SubscriptionOutlivesTheMonitor) {
    auto monitor = extensions_->CreateRoomMemberMonitor(room_);
    SetMembers(room_, {a_});
    const auto lists = ExpressMemberRecord(monitor->MembersChanged());
    ASSERT_EQ(lists->values.size(), 1u);
    EXPECT_EQ(lists->values[0].size(), 1u);
    const std::weak_ptr<api::express::IRoomMemberMonitor> weak = monitor;
    // Drops the test's only strong reference; if the chain or the room held another, weak would
    // not expire.
    monitor.reset();
    EXPECT_TRUE(weak.expired()) << "a subscription does not keep its monitor";
    SetMembers(room_, {a_, b_});
    ASSERT_EQ(lists->values.size(), 2u);
    // The room now lists a and b, yet the chain delivers an empty list, because the monitor that
    // maps members is gone.
    EXPECT_TRUE(lists->values[1].empty());
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
