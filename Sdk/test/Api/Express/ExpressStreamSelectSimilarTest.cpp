/*
 * Checks the list of streams that GetSimilarHighAvailabilityStreams emits for one member of a
 * room. A table test fills the room, subscribes and compares the first list. A second test holds
 * one subscription and changes members, streams, roles and screen names under it, and a third
 * drops the utilities object while a subscription is still held. All of them work through room_:
 * SetMembers changes who is in it, and the recording returned for a subscription collects the
 * lists that result.
 */
#include "ExpressMemberFixture.h"

#include "Api/Express/StreamSelectorUtilities.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::room::MemberRole;
using tavrin::room::TrackState;

class ExpressStreamSelectSimilarTest : public ExpressMemberFixture {
protected:
    // Makes a new subscription on each call, so a test can hold two recordings of the same member
    // and compare them.
    std::shared_ptr<ExpressMemberRecording<MemberStreams>> Follow(const Member& self) {
        return ExpressMemberRecord(utilitiesForSelection_->GetSimilarHighAvailabilityStreams(room_, self));
    }

    // On a recording without lists this fails the expectation and returns "nothing" instead of
    // calling back() on an empty vector. That word also differs from an empty list, so the two
    // outcomes cannot be confused.
    std::vector<std::string> Last(const std::shared_ptr<ExpressMemberRecording<MemberStreams>>& lists) const {
        EXPECT_FALSE(lists->values.empty());
        return lists->values.empty() ? std::vector<std::string>{"nothing"} : UrisOf(lists->values.back());
    }

    const std::shared_ptr<api::room::Room> room_ = NewRoom();
};

TEST_F(ExpressStreamSelectSimilarTest, SamePriorityFirstThenTheFallbackOrder) {
    // The name serves as session id, screen name and, through Uri(), stream address, so expected
    // can refer to a member by name alone.
    struct Other {
        std::string name;
        MemberRole role;
        bool active;
    };
    struct Case {
        const char* self;
        std::vector<Other> others;
        std::vector<std::string> expected;
    };
    const auto presenter = MemberRole::Presenter;
    // The screen name sets the priority. A primary gets the other primaries, and without one falls
    // back to the alternate, ahead of the viewer. A plain "Self" gets the viewer before the
    // alternate, but the primary when no plain member is there. A moderator, an audience member
    // and an ended stream do not count, however well their names match, so "Primary Participant"
    // and "Primary Idle" still leave only the viewer.
    const std::vector<Case> cases = {
        {"Primary Self", {{"Alternate", presenter, true}, {"viewer", presenter, true}}, {"Alternate"}},
        {"Alternate Self", {{"Primary", presenter, true}, {"viewer", presenter, true}}, {"Primary"}},
        {"Self", {{"Primary", presenter, true}, {"Alternate", presenter, true}}, {"Primary"}},
        {"Primary Self",
         {{"Primary Two", presenter, true}, {"Primary Three", presenter, true}, {"Alternate", presenter, true}},
         {"Primary Two", "Primary Three"}},
        {"Self", {{"viewer", presenter, true}, {"Alternate", presenter, true}}, {"viewer"}},
        {"Primary Self",
         {{"Primary Participant", MemberRole::Moderator, true},
          {"Primary Idle", presenter, false},
          {"viewer", presenter, true}},
         {"viewer"}},
        {"Primary Self", {{"Primary Audience", MemberRole::Audience, true}}, {}},
        {"Primary Self", {}, {}},
    };
    for (const auto& c : cases) {
        // Self is in the room with a stream of its own, so the exact comparison below also fails
        // if that stream is listed.
        const auto self = NewPublisher("self", c.self, {Uri("self")});
        std::vector<Member> members = {self};
        for (const auto& other : c.others) {
            const auto member = NewMember(other.name, other.name, other.role);
            const auto state = other.active ? TrackState::TrackEnabled : TrackState::TrackEnded;
            member->GetObservableStreams()->SetValue({NewStream(Uri(other.name), state, state)});
            members.push_back(member);
        }
        // The room is filled before subscribing, so the answer has to be the first and only list.
        SetMembers(room_, members);
        std::vector<std::string> expected;
        for (const auto& name : c.expected) {
            expected.push_back(Uri(name));
        }
        const auto lists = Follow(self);
        ASSERT_EQ(lists->values.size(), 1u) << c.self;
        EXPECT_EQ(UrisOf(lists->values[0]), expected) << c.self << " with " << c.others.size() << " others";
        // The whole table shares room_, so each case leaves it empty for the next.
        SetMembers(room_, {});
    }
}

TEST_F(ExpressStreamSelectSimilarTest, ListFollowsMembersStreamsAndTheMembersOwnPriority) {
    const auto self = NewPublisher("self", "Primary Self", {Uri("self"), Uri("self2")});
    SetMembers(room_, {self});
    const auto lists = Follow(self);
    ASSERT_EQ(lists->values.size(), 1u);
    EXPECT_TRUE(lists->values[0].empty()) << "its own streams are never listed";

    const auto alternate = NewPublisher("alt", "Alternate", {Uri("alt")});
    // The stream at index 1 is the one that counts; the https one before it never shows up in a
    // list. The changes further down therefore address index 1.
    const auto primary = NewPublisher("primary", "Primary", {"https://example.com/p", Uri("primary")});
    SetMembers(room_, {self, alternate});
    EXPECT_EQ(Last(lists), (std::vector<std::string>{Uri("alt")})) << "the fallback";
    SetMembers(room_, {self, alternate, primary});
    EXPECT_EQ(Last(lists), (std::vector<std::string>{Uri("primary")}));

    // Changes that leave the selection as it is emit nothing.
    const size_t emitted = lists->values.size();
    // "Alternate East" is still an alternate name, and disabling only the audio leaves the video
    // track as it was, so the stream stays selected.
    alternate->GetObservableScreenName()->SetValue("Alternate East");
    alternate->GetObservableStreams()->GetValue()[0]->GetObservableAudioState()->SetValue(TrackState::TrackDisabled);
    EXPECT_EQ(lists->values.size(), emitted);

    // A stream that stops, a presenter that steps down, and the member's own change of priority.
    primary->GetObservableStreams()->GetValue()[1]->GetObservableVideoState()->SetValue(TrackState::TrackEnded);
    primary->GetObservableStreams()->GetValue()[1]->GetObservableAudioState()->SetValue(TrackState::TrackEnded);
    EXPECT_EQ(Last(lists), (std::vector<std::string>{Uri("alt")}));
    // Audio alone brings the stream back while its video is still ended: one running track is
    // enough.
    primary->GetObservableStreams()->GetValue()[1]->GetObservableAudioState()->SetValue(TrackState::TrackEnabled);
    EXPECT_EQ(Last(lists), (std::vector<std::string>{Uri("primary")}));
    primary->GetObservableRole()->SetValue(MemberRole::Audience);
    EXPECT_EQ(Last(lists), (std::vector<std::string>{Uri("alt")}));
    primary->GetObservableRole()->SetValue(MemberRole::Presenter);
    EXPECT_EQ(Last(lists), (std::vector<std::string>{Uri("primary")}));
    // The primary is still present and running, but self now ranks as an alternate, so the list
    // moves to the member of that rank.
    self->GetObservableScreenName()->SetValue("Alternate Self");
    EXPECT_EQ(Last(lists), (std::vector<std::string>{Uri("alt")}));

    const auto other = Follow(self);
    ASSERT_EQ(other->values.size(), 1u) << "each subscriber has its own first list";
    EXPECT_EQ(UrisOf(other->values[0]), (std::vector<std::string>{Uri("alt")}));

    SetMembers(room_, {self});
    EXPECT_TRUE(lists->values.back().empty());
    const size_t emptied = lists->values.size();
    // The new member has a matching rank but no streams, so the result is still empty.
    SetMembers(room_, {self, NewMember("quiet", "Alternate Quiet")});
    EXPECT_EQ(lists->values.size(), emptied) << "an empty list is not repeated";
    EXPECT_TRUE(lists->errors.empty());
    EXPECT_EQ(lists->completions, 0);
}

TEST_F(ExpressStreamSelectSimilarTest, ChainOutlivesTheUtilities) {
    const auto self = NewPublisher("self", "Primary Self", {Uri("self")});
    SetMembers(room_, {self, NewPublisher("p", "Primary", {Uri("p")})});
    // A separate instance is used because the fixture keeps its own utilities alive; the reset
    // below has to drop this test's only reference.
    auto utilities =
        std::make_shared<const api::express::StreamSelectorUtilities>(observables_, extensions_, adapters_);
    const auto lists = ExpressMemberRecord(utilities->GetSimilarHighAvailabilityStreams(room_, self));
    utilities.reset();
    EXPECT_EQ(Last(lists), (std::vector<std::string>{Uri("p")}));
    SetMembers(room_, {self});
    EXPECT_TRUE(lists->values.back().empty()) << "the chain already built keeps working";
    // The rank stays primary, yet a change of name makes the chain ask the utilities again. They
    // are gone, so the primary added next is not picked up.
    self->GetObservableScreenName()->SetValue("Primary Renamed");
    SetMembers(room_, {self, NewPublisher("q", "Primary", {Uri("q")})});
    EXPECT_TRUE(lists->values.back().empty()) << "a new screen name finds the utilities gone";
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
