/*
 * Covers the choice of a stream from a room's members, from the lookups in StreamSelectorUtilities
 * through the two selectors built on them to the parsing of strategy names and the factory.
 * Publisher makes a model, stores it in models_ under its session id and hands out the wrapped
 * member. Selectors receive the wrapped members, while tests change streams or update times
 * through the stored model, so a change reaches a selector by way of the wrapper. Select and the
 * Get…Stream calls that return observables are recorded, which lets a test count values and
 * completions separately.
 */
#include "ExpressMemberFixture.h"

#include "Api/Express/HighAvailabilityStreamSelector.h"
#include "Api/Express/IStreamSelector.h"
#include "Api/Express/MostRecentStreamSelector.h"
#include "Api/Express/StreamSelectorStrategyFactory.h"
#include "Api/Express/StreamSelectorUtilities.h"
#include "Cli/StreamSelectionStrategyHelper.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using api::express::IMemberStream;
using api::express::IRoomMember;
using api::express::StreamSelectorUtilities;
using tavrin::express::StreamSelectionStrategy;
using tavrin::room::MemberRole;
using tavrin::room::TrackState;
using RoomMembers = StreamSelectorUtilities::RoomMembers;
using StreamFilter = StreamSelectorUtilities::StreamFilter;

// A real Express member that the selectors are told to leave out.
class ExpressStreamSelectorBlacklisted : public IRoomMember {
public:
    // Shares ownership of the wrapped member, so a temporary from Publisher can be passed straight
    // in.
    explicit ExpressStreamSelectorBlacklisted(std::shared_ptr<IRoomMember> member) : member_(std::move(member)) {}
    std::shared_ptr<observable::IObservable<MemberStreams, tavrin::common::RequestStatus>> StreamsChanged() override {
        return member_->StreamsChanged();
    }
    std::shared_ptr<observable::IObservable<std::shared_ptr<IMemberStream>, tavrin::common::RequestStatus>>
    GetActiveKovraStreams() override {
        return member_->GetActiveKovraStreams();
    }
    MemberStreams GetCurrentKovraStreams() override { return member_->GetCurrentKovraStreams(); }
    const tavrin::room::Member& GetModel() const override { return member_->GetModel(); }
    int GetPriority() const override { return member_->GetPriority(); }
    bool IsPresenter() const override { return member_->IsPresenter(); }
    // The one answer that is not forwarded. Streams, role and priority remain those of the wrapped
    // member, so if a selector skips it, this flag is the reason.
    bool IsBlacklisted() const override { return true; }
    std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>> AnyObservablePropertyChanged()
        override {
        return member_->AnyObservablePropertyChanged();
    }

private:
    const std::shared_ptr<IRoomMember> member_;
};

class ExpressStreamSelectorTest : public ExpressMemberFixture {
protected:
    // A member publishing one stream per entry; "-" before a URI makes that stream inactive.
    std::shared_ptr<IRoomMember> Publisher(const std::string& sessionId, const std::string& screenName,
                                           const std::vector<std::string>& streams,
                                           MemberRole role = MemberRole::Presenter) {
        // The model is kept apart from the wrapper because later changes to streams and update
        // times are made on the model.
        const auto model = NewMember(sessionId, screenName, role);
        tavrin::room::Member::Streams list;
        for (const auto& entry : streams) {
            // The dash is only a marker and is cut off: "-" followed by Uri("a0") gives a stream
            // whose address is Uri("a0") with both tracks disabled.
            const bool inactive = !entry.empty() && entry[0] == '-';
            const auto state = inactive ? TrackState::TrackDisabled : TrackState::TrackEnabled;
            list.push_back(NewStream(inactive ? entry.substr(1) : entry, state, state));
        }
        model->GetObservableStreams()->SetValue(list);
        // A session id used again replaces the earlier entry, so models_ leads to the latest
        // member of that id only. Tables that reuse "a" or "v" are unaffected, as they never go
        // back to the model.
        models_[sessionId] = model;
        return Wrap(model);
    }

    // A filter returns true for streams to keep. The address is captured by value because the
    // filter is used after this call has returned.
    static StreamFilter Rejecting(const std::string& uri) {
        return StreamFilter(
            [uri](const std::shared_ptr<IMemberStream>& stream) { return stream->GetModel().GetStreamUri() != uri; });
    }

    // Turns a missing stream into "none", so that finding nothing can be compared, or collected in
    // a set, like any address.
    static std::string UriOf(const boost::optional<std::shared_ptr<IMemberStream>>& stream) {
        return stream ? (*stream)->GetModel().GetStreamUri() : "none";
    }

    std::map<std::string, Member> models_;
};

TEST_F(ExpressStreamSelectorTest, FirstRunningPresenterStream) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<IRoomMember>> members;
        StreamFilter filter;
        std::string expected;
    };
    // Order matters in these lists. In the second case a participant and a moderator both stand
    // before the presenter and both have running streams, yet the result is Uri("b"). In the
    // first, the search skips the inactive a0 and stops at a1, never reaching a2 or the second
    // presenter.
    const std::vector<Case> cases = {
        {"first presenter, first active stream",
         {Publisher("a", "A", {"-" + Uri("a0"), Uri("a1"), Uri("a2")}), Publisher("b", "B", {Uri("b")})},
         boost::none,
         Uri("a1")},
        {"a participant first is passed over",
         {Publisher("a", "A", {Uri("a")}, MemberRole::Participant),
          Publisher("m", "M", {Uri("m")}, MemberRole::Moderator), Publisher("b", "B", {Uri("b")})},
         boost::none,
         Uri("b")},
        {"the filter passes over a stream",
         {Publisher("a", "A", {Uri("a")}), Publisher("b", "B", {Uri("b")})},
         Rejecting(Uri("a")),
         Uri("b")},
        {"inactive and non-Kovra streams do not count",
         {Publisher("a", "A", {"-" + Uri("a"), "https://example.com/a"})},
         boost::none,
         "none"},
        {"no members", {}, boost::none, "none"},
    };
    for (const auto& c : cases) {
        const auto found =
            utilitiesForSelection_->GetFirstActiveAndCurrentlyRunningPresenterKovraStream(c.members, c.filter);
        EXPECT_EQ(UriOf(found), c.expected) << c.name;
        if (found) {
            // Pointers are compared here: the owner has to be the very member object passed in,
            // not an equal one wrapped anew.
            EXPECT_NE(std::find(c.members.begin(), c.members.end(), (*found)->GetOwner()), c.members.end()) << c.name;
        }
    }
}

TEST_F(ExpressStreamSelectorTest, ActivePresenterStreamNowOrWhenItComesUp) {
    {
        // Both presenters are already running, so the answer is immediate: the first one's stream,
        // then completion, and nothing for the second.
        const RoomMembers members = {Publisher("a", "A", {Uri("a")}), Publisher("b", "B", {Uri("b")})};
        const auto now =
            ExpressMemberRecord(utilitiesForSelection_->GetActivePresenterKovraStream(members, boost::none));
        ASSERT_EQ(now->values.size(), 1u);
        EXPECT_EQ(now->values[0]->GetModel().GetStreamUri(), Uri("a"));
        EXPECT_EQ(now->completions, 1);
    }
    {
        // Neither member has a running stream at this point: the presenter's is disabled and the
        // viewer has none. That forces the waiting path.
        const auto presenter = Publisher("p", "P", {"-" + Uri("p")});
        const auto viewer = Publisher("v", "V", {}, MemberRole::Audience);
        const auto later = ExpressMemberRecord(
            utilitiesForSelection_->GetActivePresenterKovraStream({presenter, viewer}, Rejecting(Uri("rejected"))));
        EXPECT_TRUE(later->values.empty());
        // A URI that stays listed is not announced when it comes up; a new one is.
        models_.at("p")->GetObservableStreams()->SetValue(
            {NewStream(Uri("p")), NewStream(Uri("p2")), NewStream(Uri("rejected"))});
        // The viewer is in the audience, yet its stream is announced as well. While waiting, the
        // role no longer decides, only the filter and whether the address is new. Of the four
        // streams set here and above, p was already listed and "rejected" is filtered out, which
        // leaves p2 and v.
        models_.at("v")->GetObservableStreams()->SetValue({NewStream(Uri("v"))});
        std::vector<std::string> uris;
        for (const auto& stream : later->values) {
            uris.push_back(stream->GetModel().GetStreamUri());
        }
        EXPECT_EQ(uris, (std::vector<std::string>{Uri("p2"), Uri("v")})) << "any member's, once they come up";
        // Unlike the immediate answer, the waiting path stays open after emitting, so a caller
        // that wants a single stream has to stop by itself.
        EXPECT_EQ(later->completions, 0);
    }
    // An empty member list gives neither a value nor a completion, so a caller must not rely on
    // completion to learn that nobody is there.
    const auto nobody = ExpressMemberRecord(utilitiesForSelection_->GetActivePresenterKovraStream({}, boost::none));
    EXPECT_TRUE(nobody->values.empty());
    EXPECT_EQ(nobody->completions, 0);
}

TEST_F(ExpressStreamSelectorTest, AllKovraStreamsOfARoomWhenTheyChange) {
    const auto room = NewRoom();
    const auto lists = ExpressMemberRecord(utilitiesForSelection_->GetAllKovraStreams(room));
    ASSERT_EQ(lists->values.size(), 1u);
    EXPECT_TRUE(lists->values[0].empty()) << "an empty room gives one empty list";

    const auto a = NewPublisher("a", "A", {Uri("a")});
    const auto b = NewPublisher("b", "B", {Uri("b"), "https://example.com/b"});
    SetMembers(room, {a, b});
    ASSERT_EQ(lists->values.size(), 2u) << "each member reports its streams; the list passes once";
    // The https stream of the second member is missing from the list: only Kovra streams are
    // gathered, in the order of the members.
    EXPECT_EQ(UrisOf(lists->values[1]), (std::vector<std::string>{Uri("a"), Uri("b")}));

    SetMembers(room, {a, b, NewMember("c", "C")});
    EXPECT_EQ(lists->values.size(), 2u) << "same streams in the same order";
    // The same two streams in another order count as a change, so a new list is emitted.
    SetMembers(room, {b, a});
    ASSERT_EQ(lists->values.size(), 3u);
    EXPECT_EQ(UrisOf(lists->values[2]), (std::vector<std::string>{Uri("b"), Uri("a")}));

    // A change inside one member, with the room's membership untouched, also leads to a new list.
    a->GetObservableStreams()->SetValue({});
    ASSERT_EQ(lists->values.size(), 4u);
    EXPECT_EQ(UrisOf(lists->values[3]), (std::vector<std::string>{Uri("b")}));

    const auto second = ExpressMemberRecord(utilitiesForSelection_->GetAllKovraStreams(room));
    ASSERT_EQ(second->values.size(), 1u) << "a subscriber of its own gets its own first list";
    // Both earlier subscriptions are still held here, so a further subscriber must get its first
    // list without depending on either of them.
    const auto third = ExpressMemberRecord(utilitiesForSelection_->GetAllKovraStreams(room));
    EXPECT_EQ(third->values.size(), 1u);
    SetMembers(room, {});
    EXPECT_TRUE(lists->values.back().empty());
    EXPECT_TRUE(lists->errors.empty());
}

TEST_F(ExpressStreamSelectorTest, HighAvailabilityPrefersPrimaryThenAlternate) {
    api::express::HighAvailabilityStreamSelector selector(utilitiesForSelection_);
    struct Case {
        const char* name;
        RoomMembers members;
        // A set, because members of equal rank are picked at random; a case with one entry states
        // that the pick is certain.
        std::set<std::string> chosen;
    };
    const auto blacklistedPrimary =
        std::make_shared<ExpressStreamSelectorBlacklisted>(Publisher("x", "Primary X", {Uri("x")}));
    // "primary B" in lower case shares first place with "Primary A", so the rank ignores case. The
    // better ranked members are listed after the viewers, which shows that rank and not position
    // decides.
    const std::vector<Case> cases = {
        {"two primaries share the first place",
         {Publisher("v", "viewer", {Uri("v")}), Publisher("alt", "Alternate", {Uri("alt")}),
          Publisher("a", "Primary A", {Uri("a")}), Publisher("b", "primary B", {Uri("b")})},
         {Uri("a"), Uri("b")}},
        {"an alternate before any other",
         {Publisher("v", "viewer", {Uri("v")}), Publisher("w", "viewer", {Uri("w")}),
          Publisher("alt", "Alternate", {Uri("alt")})},
         {Uri("alt")}},
        {"a blacklisted primary is left out", {blacklistedPrimary, Publisher("v", "viewer", {Uri("v")})}, {Uri("v")}},
        {"others in random order",
         {Publisher("v", "viewer", {Uri("v")}), Publisher("w", "viewer", {Uri("w")})},
         {Uri("v"), Uri("w")}},
    };
    for (const auto& c : cases) {
        std::set<std::string> seen;
        // Set equality needs each expected stream to turn up at least once and no other to turn up
        // at all. If the pick between two is even, 64 calls all give the same one with a chance of
        // 2 in 2^64, so a false failure is not a practical concern.
        for (int call = 0; call < 64; ++call) {
            seen.insert(UriOf(selector.TrySelectFromCurrentlyRunning(c.members, boost::none)));
        }
        EXPECT_EQ(seen, c.chosen) << c.name;
    }
}

TEST_F(ExpressStreamSelectorTest, MostRecentPrefersTheLatestUpdate) {
    api::express::MostRecentStreamSelector selector(utilitiesForSelection_);
    // Publisher has just stored the model under this id, which is how the update time can be set
    // after the member was wrapped.
    const auto at = [this](const std::string& id, int64_t seconds) {
        const auto member = Publisher(id, id, {Uri(id)});
        models_.at(id)->GetObservableLastUpdate()->SetValue(
            tavrin::room::Member::TimePoint(std::chrono::seconds(seconds)));
        return member;
    };
    // The latest update stands in the middle, so a selector that simply took the first or the last
    // member would fail.
    const RoomMembers members = {at("ten", 10), at("thirty", 30), at("twenty", 20)};
    EXPECT_EQ(UriOf(selector.TrySelectFromCurrentlyRunning(members, boost::none)), Uri("thirty"));
    // With the latest stream filtered out the choice falls to the next most recent, 20 before 10,
    // not to the first in the list.
    EXPECT_EQ(UriOf(selector.TrySelectFromCurrentlyRunning(members, Rejecting(Uri("thirty")))), Uri("twenty"));
    // members[1] is "thirty", the most recent one. Blacklisted, it loses to "ten" despite its
    // later update.
    const RoomMembers blacklisted = {std::make_shared<ExpressStreamSelectorBlacklisted>(members[1]), members[0]};
    EXPECT_EQ(UriOf(selector.TrySelectFromCurrentlyRunning(blacklisted, boost::none)), Uri("ten"));
}

TEST_F(ExpressStreamSelectorTest, HighAvailabilityTakesOneStreamMostRecentFollows) {
    const auto run = [this](api::express::IStreamSelector& selector) {
        // Both streams start inactive so that Select has nothing to take at once and has to wait.
        const RoomMembers members = {Publisher("a", "A", {"-" + Uri("a")}), Publisher("b", "B", {"-" + Uri("b")})};
        const auto selected = ExpressMemberRecord(selector.Select(members, boost::none));
        // New addresses are used because an address that was already listed is not announced when
        // it comes up.
        models_.at("a")->GetObservableStreams()->SetValue({NewStream(Uri("a2"))});
        models_.at("b")->GetObservableStreams()->SetValue({NewStream(Uri("b2"))});
        return std::make_pair(selected->values.size(), selected->completions);
    };
    api::express::HighAvailabilityStreamSelector highAvailability(utilitiesForSelection_);
    api::express::MostRecentStreamSelector mostRecent(utilitiesForSelection_);
    // One value and one completion: the selector finishes with a2 and b2 no longer reaches the
    // subscriber. The other selector emits both and stays open. The size_t keeps the pair's type
    // equal to the one that run returns.
    EXPECT_EQ(run(highAvailability), std::make_pair(size_t{1}, 1));
    EXPECT_EQ(run(mostRecent), std::make_pair(size_t{2}, 0));
}

TEST_F(ExpressStreamSelectorTest, StrategiesByNameAndValue) {
    struct Case {
        std::string text;
        bool recognised;
        StreamSelectionStrategy value;
    };
    // Case is ignored, but the text must match otherwise: a space at either end, a hyphen or an
    // inner space makes it unknown. The value column is read only where recognised is true.
    const std::vector<Case> cases = {
        {"highavailability", true, StreamSelectionStrategy::HighAvailability},
        {"HIGHAVAILABILITY", true, StreamSelectionStrategy::HighAvailability},
        {"HighAvailability", true, StreamSelectionStrategy::HighAvailability},
        {"MostRecent", true, StreamSelectionStrategy::MostRecent},
        {"mostrecent", true, StreamSelectionStrategy::MostRecent},
        {"highavailability ", false, StreamSelectionStrategy::HighAvailability},
        {" mostrecent", false, StreamSelectionStrategy::HighAvailability},
        {"most-recent", false, StreamSelectionStrategy::HighAvailability},
        {"most recent", false, StreamSelectionStrategy::HighAvailability},
        {"", false, StreamSelectionStrategy::HighAvailability},
    };
    for (const auto& c : cases) {
        // An untouched output keeps a value outside the enumeration.
        auto value = static_cast<StreamSelectionStrategy>(7);
        EXPECT_EQ(sdk::cli::StreamSelectionStrategyHelper::TryFromString(c.text, &value), c.recognised)
            << "[" << c.text << "]";
        EXPECT_EQ(static_cast<int>(value), c.recognised ? static_cast<int>(c.value) : 7) << "[" << c.text << "]";
    }

    const api::express::StreamSelectorStrategyFactory factory(utilitiesForSelection_, logger_);
    const auto highAvailability = factory.CreateStrategy(StreamSelectionStrategy::HighAvailability);
    EXPECT_TRUE(std::dynamic_pointer_cast<api::express::HighAvailabilityStreamSelector>(highAvailability));
    // The first selector is still held, so its address cannot be reused, and unequal pointers
    // prove that each call built a new object.
    EXPECT_NE(highAvailability, factory.CreateStrategy(StreamSelectionStrategy::HighAvailability));
    EXPECT_TRUE(std::dynamic_pointer_cast<api::express::MostRecentStreamSelector>(
        factory.CreateStrategy(StreamSelectionStrategy::MostRecent)));
    // Caught by hand rather than with a throw assertion because the text of the message is checked
    // too. An exception of another type is not caught here and fails the test.
    try {
        factory.CreateStrategy(static_cast<StreamSelectionStrategy>(2));
        ADD_FAILURE() << "an unknown strategy is refused";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("Attempting to create unknown strategy []"), std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
