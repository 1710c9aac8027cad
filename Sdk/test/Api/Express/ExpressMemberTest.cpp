/*
 * Checks the Express wrappers around room members and their streams: priority, activity, URI
 * filtering, equality, change signals and lifetimes. A test changes a model's observable with
 * SetValue, then reads the wrapper or the values gathered by ExpressMemberRecord; deliveries are
 * expected before SetValue returns, so nothing waits. Member streams come either straight from
 * NewMemberStream or from a member, which derives them from its model's stream list and keeps them
 * by URI.
 */
#include "ExpressMemberFixture.h"

#include "Api/Express/MemberHelper.h"
#include "Api/Express/MemberStream.h"
#include "Api/Express/StreamHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using api::express::IMemberStream;
using api::express::MemberHelper;
using api::express::MemberStream;
using api::express::StreamHelper;
using tavrin::room::MemberRole;
using tavrin::room::TrackState;

class ExpressMemberTest : public ExpressMemberFixture {
protected:
    // Builds the stream directly instead of through a member's list, so a test can pair any model
    // with any owner, even one whose model does not list that stream.
    std::shared_ptr<IMemberStream> NewMemberStream(const Stream& stream,
                                                   const std::shared_ptr<api::express::IRoomMember>& owner) const {
        return std::make_shared<MemberStream>(stream, owner, observables_, adapters_);
    }
};

TEST_F(ExpressMemberTest, PriorityComesFromTheScreenNameIgnoringCase) {
    struct Case {
        const char* screenName;
        int priority;
    };
    // "primary" anywhere in the name gives 0, otherwise "alternate" gives 1, otherwise 2.
    // "alternate of the primary" holds both words and gets 0, so the rank of the word decides and
    // not its position. Cut-off words such as "prim" do not count.
    const std::vector<Case> cases = {
        {"PRIMARY-East", 0},
        {"Backup (Alternate)", 1},
        {"alternate of the primary", 0},
        {"primary, alternate", 0},
        {"xxPrImArYxx", 0},
        {"prim", 2},
        {"", 2},
        {"alternat", 2},
    };
    for (const auto& c : cases) {
        const auto member = NewMember("a", c.screenName);
        EXPECT_EQ(MemberHelper::GetPriority(*member), c.priority) << c.screenName;
        EXPECT_EQ(Wrap(member)->GetPriority(), c.priority) << c.screenName;
    }
    const auto member = NewMember("a", "viewer");
    const auto wrapped = Wrap(member);
    // The wrapper was made while the name was "viewer", which ranks 2. Reading 1 afterwards shows
    // that the priority follows the model and is not fixed at construction.
    member->GetObservableScreenName()->SetValue("Alternate");
    EXPECT_EQ(wrapped->GetPriority(), 1) << "recomputed at every call";
}

TEST_F(ExpressMemberTest, StreamIsActiveWhenEitherTrackIsEnabled) {
    struct Case {
        TrackState audio;
        TrackState video;
        bool active;
    };
    // Only TrackEnabled counts. Disabled and ended tracks are alike here, so disabled audio with
    // enabled video is active, while ended audio with disabled video is not.
    const std::vector<Case> cases = {
        {TrackState::TrackEnabled, TrackState::TrackEnded, true},
        {TrackState::TrackDisabled, TrackState::TrackEnabled, true},
        {TrackState::TrackEnded, TrackState::TrackDisabled, false},
        {TrackState::TrackDisabled, TrackState::TrackDisabled, false},
        {TrackState::TrackEnded, TrackState::TrackEnded, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StreamHelper::IsActive(*NewStream(Uri("s"), c.audio, c.video)), c.active)
            << static_cast<int>(c.audio) << "/" << static_cast<int>(c.video);
    }
}

TEST_F(ExpressMemberTest, OnlyKovraUrisMakeKovraStreams) {
    struct Case {
        std::string uri;
        bool kovra;
    };
    // The token in the query is optional. Text that is no URI, and empty text, must give false and
    // an empty result instead of an exception.
    const std::vector<Case> cases = {
        {"kovra://stream/abc?streamToken=DIGEST%3Aabc", true},
        {"kovra://stream/abc", true},
        {"https://example.com/abc", false},
        {"not a uri at all", false},
        {"", false},
    };
    const auto owner = Wrap(NewMember("a", "A"));
    for (const auto& c : cases) {
        const auto stream = NewStream(c.uri);
        // The helper and the member stream answer the same question by separate calls, so each
        // case holds both to the same answer.
        EXPECT_EQ(StreamHelper::IsKovraStream(*stream), c.kovra) << c.uri;
        const auto memberStream = NewMemberStream(stream, owner);
        EXPECT_EQ(static_cast<bool>(memberStream->TryGetKovraStreamUri()), c.kovra) << c.uri;
        EXPECT_EQ(memberStream->GetOwner(), owner);
        EXPECT_EQ(&memberStream->GetModel(), stream.get());
    }
    EXPECT_EQ(NewMemberStream(NewStream(Uri("abc")), owner)->TryGetKovraStreamUri()->streamId, "abc");

    // The constructor that takes the model over leaves the caller's pointer empty.
    auto model = NewStream(Uri("moved"));
    // The address is saved before the move, since model can no longer supply it afterwards. model
    // is not const here because a const pointer could not be emptied; the const reference inside
    // NewMemberStream leaves the caller's pointer as it is.
    const auto* raw = model.get();
    const MemberStream moved(std::move(model), owner, observables_, adapters_);
    EXPECT_FALSE(model);
    EXPECT_EQ(&moved.GetModel(), raw);
}

TEST_F(ExpressMemberTest, MemberStreamsAreEqualByModelUri) {
    const auto a = Wrap(NewMember("a", "A"));
    const auto b = Wrap(NewMember("b", "B"));
    const auto model = NewStream(Uri("one"));
    const auto first = NewMemberStream(model, a);
    const std::shared_ptr<IMemberStream> none;
    struct Case {
        const char* name;
        std::shared_ptr<IMemberStream> left;
        std::shared_ptr<IMemberStream> right;
        bool equal;
    };
    // The URI text alone decides, and its case matters: "one" and "ONE" differ, while another
    // model, owner or track state changes nothing. The last three rows cover empty pointers, which
    // equal only each other.
    const std::vector<Case> cases = {
        {"same object", first, first, true},
        {"same model", first, NewMemberStream(model, a), true},
        {"other model, same URI, other owner", first, NewMemberStream(NewStream(Uri("one"), TrackState::TrackEnded), b),
         true},
        {"URI differs in case", first, NewMemberStream(NewStream(Uri("ONE")), a), false},
        {"other URI", first, NewMemberStream(NewStream(Uri("two")), a), false},
        {"one empty", first, none, false},
        {"other empty", none, first, false},
        {"both empty", none, none, true},
    };
    // Compares what the pointers refer to, unlike ==, which would call two streams with the same
    // URI different.
    const system::SharedPointerEquals<IMemberStream> equals;
    for (const auto& c : cases) {
        EXPECT_EQ(equals(c.left, c.right), c.equal) << c.name;
    }
}

TEST_F(ExpressMemberTest, MemberStreamSignalsEveryTrackStateDelivered) {
    const auto model = NewStream(Uri("s"));
    const auto stream = NewMemberStream(model, Wrap(NewMember("a", "A")));
    // Subscribing yields one signal for the audio state and one for the video state, so counting
    // starts at 2. The two real changes below bring it to 3 and 4, and the repeated value adds
    // nothing.
    const auto changes = ExpressMemberRecord(stream->AnyObservablePropertyChanged());
    EXPECT_EQ(changes->values, (std::vector<bool>{true, true})) << "one for each current state";
    model->GetObservableVideoState()->SetValue(TrackState::TrackDisabled);
    EXPECT_EQ(changes->values.size(), 3u);
    model->GetObservableVideoState()->SetValue(TrackState::TrackDisabled);
    EXPECT_EQ(changes->values.size(), 3u) << "an unchanged value is not delivered";
    model->GetObservableAudioState()->SetValue(TrackState::TrackEnded);
    EXPECT_EQ(changes->values.size(), 4u);
    EXPECT_EQ(ExpressMemberRecord(stream->AnyObservablePropertyChanged())->values.size(), 2u)
        << "each call builds its own chain";
}

TEST_F(ExpressMemberTest, MemberStreamsKeepIdentityWhileTheirUriStays) {
    // Three URIs go in and two member streams come out, as the https one is left out of the
    // Express list.
    const auto model = NewPublisher("a", "A", {Uri("one"), "https://example.com/other", Uri("two")});
    const auto member = Wrap(model);
    const auto lists = ExpressMemberRecord(member->StreamsChanged());
    ASSERT_EQ(lists->values.size(), 1u);
    // A copy that is not const, since it is sorted here and cleared later to let go of its
    // references.
    auto first = lists->values[0];
    // Sorting by URI makes the indexes dependable without relying on the delivered order: first[0]
    // is "one" and first[1] is "two".
    std::sort(first.begin(), first.end(),
              [](const auto& l, const auto& r) { return l->GetModel().GetStreamUri() < r->GetModel().GetStreamUri(); });
    ASSERT_EQ(UrisOf(first), (std::vector<std::string>{Uri("one"), Uri("two")})) << "no member stream for other URIs";
    for (const auto& stream : first) {
        EXPECT_EQ(stream->GetOwner(), member);
    }

    {
        // The inner block ends the life of current, which holds strong references; kept longer, it
        // would stop the stream that leaves from expiring below.
        const auto current = member->GetCurrentKovraStreams();
        ASSERT_EQ(current.size(), 2u);
        for (const auto& stream : current) {
            EXPECT_TRUE(stream == first[0] || stream == first[1]) << "the same objects";
        }
    }

    // "one" leaves, "three" comes, "two" stays with a new model object of the same URI.
    const std::weak_ptr<IMemberStream> leaving = first[0];
    const auto two = NewStream(Uri("two"));
    // Three outcomes in one update: "one" must go, "two" must keep its wrapper although its model
    // object is another, and "three" must get a new wrapper.
    model->GetObservableStreams()->SetValue({two, NewStream(Uri("three"))});
    ASSERT_EQ(lists->values.size(), 2u);
    const auto second = lists->values[1];
    ASSERT_EQ(second.size(), 2u);
    for (const auto& stream : second) {
        // The streams are told apart by URI, because the order of the delivered list is not
        // assumed.
        if (stream->GetModel().GetStreamUri() == Uri("two")) {
            EXPECT_EQ(stream, first[1]) << "kept";
            EXPECT_NE(&stream->GetModel(), two.get()) << "a kept member stream wraps its first model";
        } else {
            EXPECT_EQ(stream->GetModel().GetStreamUri(), Uri("three"));
        }
    }
    // Both first and the recorded lists hold the wrapper of "one", so both must be emptied before
    // its expiry says anything about the member. The copy in second may stay, as it holds only
    // "two" and "three".
    first.clear();
    lists->values.clear();
    EXPECT_TRUE(leaving.expired()) << "a stream that left is no longer held";

    // A URI that comes back gets a new member stream; an empty list releases them all.
    model->GetObservableStreams()->SetValue({NewStream(Uri("one"))});
    ASSERT_EQ(lists->values.size(), 1u);
    EXPECT_EQ(UrisOf(lists->values[0]), (std::vector<std::string>{Uri("one")}));
    // Taken before the record is cleared, after which the member is what still holds this stream
    // until the empty list arrives.
    const std::weak_ptr<IMemberStream> back = lists->values[0][0];
    lists->values.clear();
    model->GetObservableStreams()->SetValue({});
    ASSERT_EQ(lists->values.size(), 1u);
    EXPECT_TRUE(lists->values[0].empty());
    EXPECT_TRUE(member->GetCurrentKovraStreams().empty());
    EXPECT_TRUE(back.expired());
}

// A repeated URI yields one member stream. Among new entries the later model wins, whereas the
// member table in ExpressMemberMonitorTest keeps the first occurrence of a session.
TEST_F(ExpressMemberTest, UriListedTwiceHoldsOneMemberStream) {
    const auto model = NewMember("a", "A");
    const auto member = Wrap(model);
    const auto earlier = NewStream(Uri("dup"));
    const auto later = NewStream(Uri("dup"));
    model->GetObservableStreams()->SetValue({earlier, later});
    const auto fresh = member->GetCurrentKovraStreams();
    ASSERT_EQ(fresh.size(), 1u);
    EXPECT_EQ(&fresh[0]->GetModel(), later.get()) << "both new: the later one stands";

    // Both models are new objects, but "dup" is already known, so neither replaces the existing
    // wrapper.
    model->GetObservableStreams()->SetValue({NewStream(Uri("dup")), NewStream(Uri("dup"))});
    const auto kept = member->GetCurrentKovraStreams();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], fresh[0]) << "a kept member stream stands for its URI";
}

TEST_F(ExpressMemberTest, ActiveStreamsAreAnnouncedWhenTheyComeUp) {
    const auto model = NewMember("a", "A");
    const auto inactive = NewStream(Uri("late"), TrackState::TrackDisabled, TrackState::TrackDisabled);
    // One stream for each outcome: "live" is active and has a fitting URI, "late" fits but has
    // both tracks disabled, and the https one is left out for its URI. Only "live" is announced on
    // subscribing.
    model->GetObservableStreams()->SetValue({NewStream(Uri("live")), inactive, NewStream("https://example.com/live")});
    const auto member = Wrap(model);
    const auto announced = ExpressMemberRecord(member->GetActiveKovraStreams());
    ASSERT_EQ(announced->values.size(), 1u);
    EXPECT_EQ(announced->values[0]->GetModel().GetStreamUri(), Uri("live"));
    EXPECT_EQ(announced->values[0]->GetOwner(), member);
    EXPECT_TRUE(announced->values[0] != member->GetCurrentKovraStreams()[0]) << "announcements are new objects";

    // A later subscriber gets no replay: "live" was already recorded as seen through the first
    // subscription.
    const auto second = ExpressMemberRecord(member->GetActiveKovraStreams());
    EXPECT_TRUE(second->values.empty()) << "the record of seen streams belongs to the member";

    // Becoming active while listed is not announced; leaving and coming back active is.
    inactive->GetObservableVideoState()->SetValue(TrackState::TrackEnabled);
    // The same model object is listed again, so the updates below differ only in whether "late" is
    // present.
    const auto live = model->GetObservableStreams()->GetValue()[0];
    // "late" is active by now but was already in the previous list, so no announcement follows.
    model->GetObservableStreams()->SetValue({live, inactive});
    EXPECT_EQ(announced->values.size(), 1u);
    // Removing "late" makes the member forget it; when the next line lists it again with its video
    // enabled, it counts as newly arrived.
    model->GetObservableStreams()->SetValue({live});
    model->GetObservableStreams()->SetValue({live, inactive});
    ASSERT_EQ(announced->values.size(), 2u);
    EXPECT_EQ(announced->values[1]->GetModel().GetStreamUri(), Uri("late"));
    EXPECT_EQ(second->values.size(), 0u) << "each list is announced once, to whichever subscription maps it first";
    EXPECT_TRUE(announced->errors.empty());
    // The sequence stays open after its announcements, so a subscriber must not wait for a
    // completion.
    EXPECT_EQ(announced->completions, 0);
}

TEST_F(ExpressMemberTest, MemberSignalsNameStateAndRoleAndKnowsItsRole) {
    const auto model = NewMember("a", "A");
    const auto member = Wrap(model);
    const auto changes = ExpressMemberRecord(member->AnyObservablePropertyChanged());
    // One signal each for the current screen name, state and role. The name change makes 4, the
    // stream list adds none, and state and role together make 6.
    EXPECT_EQ(changes->values.size(), 3u);
    model->GetObservableScreenName()->SetValue("B");
    EXPECT_EQ(changes->values.size(), 4u);
    model->GetObservableStreams()->SetValue({NewStream(Uri("x"))});
    EXPECT_EQ(changes->values.size(), 4u) << "streams are not watched";
    model->GetObservableState()->SetValue(tavrin::room::MemberState::HandRaised);
    model->GetObservableRole()->SetValue(MemberRole::Moderator);
    EXPECT_EQ(changes->values.size(), 6u);

    struct Case {
        MemberRole role;
        bool presenter;
    };
    const std::vector<Case> cases = {{MemberRole::Participant, false},
                                     {MemberRole::Moderator, false},
                                     {MemberRole::Presenter, true},
                                     {MemberRole::Audience, false}};
    // The role is changed on the live model and read back at once, so IsPresenter must follow the
    // model. No role makes the member blacklisted.
    for (const auto& c : cases) {
        model->GetObservableRole()->SetValue(c.role);
        EXPECT_EQ(member->IsPresenter(), c.presenter) << static_cast<int>(c.role);
        EXPECT_FALSE(member->IsBlacklisted());
    }
    EXPECT_EQ(&member->GetModel(), model.get());
}

TEST_F(ExpressMemberTest, ChainsOutliveTheMember) {
    const auto model = NewPublisher("a", "A", {Uri("one")});
    auto member = Wrap(model);
    const auto lists = ExpressMemberRecord(member->StreamsChanged());
    const std::weak_ptr<api::express::IRoomMember> weak = member;
    // Drops the test's strong reference while the subscription in lists stays open.
    member.reset();
    // Lets go of the recorded member streams and makes the next delivery values[0].
    lists->values.clear();
    EXPECT_TRUE(weak.expired()) << "its member streams and its chains do not keep a member alive";
    model->GetObservableStreams()->SetValue({NewStream(Uri("two"))});
    ASSERT_EQ(lists->values.size(), 1u);
    // The model now lists "two", yet an empty list arrives: the chain still runs, but the member
    // that would own the new stream is gone.
    EXPECT_TRUE(lists->values[0].empty());
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
