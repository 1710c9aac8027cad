/*
 * Checks the in-memory room model: members and their streams, rooms, the read-only self view,
 * option builders, poll delays and the retry of commits. The fixture builds real model objects on
 * one property factory with no room service behind them, so results can be read back as soon as a
 * call returns. Most tests feed protocol records into a member or room, then compare values, raw
 * object addresses and the number of list notifications. The retry tests use a scripted member
 * instead, so answers come in a fixed order and the test decides when, or whether, a scheduled
 * retry runs.
 */
#include "Api/Room/ChannelOptions.h"
#include "Api/Room/ChannelOptionsBuilder.h"
#include "Api/Room/Member.h"
#include "Api/Room/MemberUpdateWithRetry.h"
#include "Api/Room/Room.h"
#include "Api/Room/RoomMemberIndex.h"
#include "Api/Room/RoomOptions.h"
#include "Api/Room/RoomOptionsBuilder.h"
#include "Api/Room/RoomParticipantInfoObservableFactory.h"
#include "Api/Room/SelfMember.h"
#include "Api/Room/Stream.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <boost/none.hpp>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

using tavrin::common::RequestStatus;
using tavrin::room::MemberRole;
using tavrin::room::MemberState;
using tavrin::room::RoomType;
using tavrin::room::StreamType;
using tavrin::room::TrackState;
using Time = api::common::SystemTimePoint;

// Counts from the clock's epoch, so tests can order records by small numbers: At(500) is older
// than At(1000).
Time At(int64_t milliseconds) {
    return Time(std::chrono::milliseconds(milliseconds));
}

// Gives a room the factory it asks for without a protocol or timers: its creators hand out an
// EmptyObservable, so no participant count is polled.
class NoParticipantInfo : public IRoomParticipantInfoObservableFactory {
public:
    explicit NoParticipantInfo(std::shared_ptr<observable::ObservableFactory> observables)
        : observables_(std::move(observables)) {}
    EstimatedSizeObservableCreator CreateEstimatedSizeObservableCreator(const std::string&) const override {
        // The creator captures its own shared pointer rather than this, so it can still be called
        // after the factory object is gone.
        const auto observables = observables_;
        return [observables]() -> std::shared_ptr<EstimatedSizeObservable> {
            return std::make_shared<observable::EmptyObservable<unsigned long, RequestStatus>>(
                std::make_shared<const disposable::DisposableFactory>(), observables->GetUtilities());
        };
    }

private:
    const std::shared_ptr<observable::ObservableFactory> observables_;
};

class RoomModelTest : public ::testing::Test {
protected:
    // Builds a complete record whose single stream URI is derived from the session id. Two records
    // for one id therefore differ in nothing but name and time, and a test that needs more streams
    // adds them itself.
    api::protocol::MemberData Data(const std::string& sessionId, const std::string& name, int64_t lastUpdate) const {
        api::protocol::MemberData data;
        data.SessionId = sessionId;
        data.ScreenName = name;
        data.Role = MemberRole::Participant;
        data.State = MemberState::Active;
        data.Streams = {
            {StreamType::User, "kovra://example.com/" + sessionId, TrackState::TrackEnabled, TrackState::TrackEnabled}};
        data.LastUpdate = At(lastUpdate);
        return data;
    }

    // The service pointer is empty, so the member has nowhere to send a commit.
    // CommitWithoutServiceAnswersGoneAtOnce depends on this.
    std::shared_ptr<Member> NewMember(const api::protocol::MemberData& data) const {
        return Member::CreateMember(data, std::weak_ptr<RoomService>(), properties_);
    }

    // The two none values leave the room without an alias and a bridge id, while the pin is set;
    // RoomSnapshotTreatsEmptyAsAbsent reads these back. The self member is passed in by the
    // caller, so a test can keep its own handle and check that the room goes on using that same
    // object.
    std::shared_ptr<Room> NewRoom(const std::shared_ptr<Member>& self) const {
        const api::protocol::RoomData data(std::string("room"), boost::none, "Name", "Description",
                                           RoomType::MultiPartyChat, {}, boost::none, std::string("1234"));
        return Room::CreateRoom(data, self, std::weak_ptr<RoomService>(), properties_,
                                std::make_shared<NoParticipantInfo>(observables_), logger_, "local");
    }

    // Keeps list order, so one comparison of the result checks both who is in the list and where.
    static std::vector<std::string> Ids(const tavrin::room::Room::Members& members) {
        std::vector<std::string> ids;
        for (const auto& member : members) {
            ids.push_back(member->GetSessionId());
        }
        return ids;
    }

    // Members are initialized in declaration order and each of the next two is built from those
    // above it, so disposables_, observables_ and properties_ must stay in this order.
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    const std::shared_ptr<const api::common::ObservablePropertyFactory> properties_ =
        std::make_shared<const api::common::ObservablePropertyFactory>(observables_);
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("", boost::none, false);
};

// A stream object is reused when the update has the same URI and type at the same index. Identity
// is checked through raw addresses, because comparing the handles themselves goes by URI and type
// and would not notice a replaced object.
TEST_F(RoomModelTest, UpdateKeepsStreamsThatKeepPositionUriAndType) {
    api::protocol::MemberData data = Data("a", "A", 1000);
    data.Streams.push_back(
        {StreamType::Audio, "kovra://example.com/a2", TrackState::TrackEnabled, TrackState::TrackEnabled});
    const auto member = NewMember(data);
    const auto before = member->GetObservableStreams()->GetValue();
    // Subscribing delivers the current list at once, so the counter stands at 1 before the first
    // update.
    int listChanges = 0;
    const auto subscription = member->GetObservableStreams()->Subscribe(
        [&](const tavrin::common::ObservableChange<Member::Streams>&) { ++listChanges; });

    // A full update marks its streams as updated, so they are compared with the held ones. Here
    // just the video state of stream 0 differs: the kept stream publishes that through its own
    // observable, and the list is not published again.
    api::protocol::MemberUpdateData update = data.GetFullUpdate(At(2000));
    update.Streams[0].VideoState = TrackState::TrackDisabled;
    member->Update(update);
    const auto kept = member->GetObservableStreams()->GetValue();
    EXPECT_EQ(kept[0].get(), before[0].get());
    EXPECT_EQ(kept[0]->GetObservableVideoState()->GetValue(), TrackState::TrackDisabled);
    EXPECT_EQ(listChanges, 1) << "only the first value";

    // After the swap index 0 carries the audio stream, which does not match the user stream held
    // there. The member does not look for a match at another index: it makes a new object instead
    // of moving before[1], and publishes the list once, taking the counter from 1 to 2.
    std::swap(update.Streams[0], update.Streams[1]);
    member->Update(update);
    const auto swapped = member->GetObservableStreams()->GetValue();
    EXPECT_NE(swapped[0].get(), before[1].get());
    EXPECT_EQ(listChanges, 2);

    // The stream flag of this update keeps its default, false, so its empty stream list means "not
    // sent" and must not clear the streams held.
    api::protocol::MemberUpdateData nameOnly;
    nameOnly.SessionId = "a";
    nameOnly.ScreenName = "B";
    nameOnly.LastUpdate = At(3000);
    member->Update(nameOnly);
    EXPECT_EQ(member->GetObservableStreams()->GetValue()[0].get(), swapped[0].get());
    EXPECT_EQ(member->GetObservableLastUpdate()->GetValue(), At(3000));
    EXPECT_TRUE(member->HasReceivedServerUpdate());
}

// Equality of handles goes by key, not by address: the session id for members, URI and type for
// streams. Two null handles are equal, and a null handle differs from one that holds a member.
TEST_F(RoomModelTest, HandlesCompareByKey) {
    const std::shared_ptr<tavrin::room::Member> a = NewMember(Data("a", "A", 1));
    const std::shared_ptr<tavrin::room::Member> sameId = NewMember(Data("a", "Other", 2));
    const std::shared_ptr<tavrin::room::Member> none;
    EXPECT_TRUE(a == sameId);
    EXPECT_TRUE(none == std::shared_ptr<tavrin::room::Member>());
    EXPECT_FALSE(a == none);

    const std::shared_ptr<tavrin::room::Stream> user = std::make_shared<Stream>(
        "uri", StreamType::User, TrackState::TrackEnabled, TrackState::TrackEnabled, properties_);
    // Track states are not part of the key, so an ended stream still equals the enabled one with
    // the same URI and type.
    const std::shared_ptr<tavrin::room::Stream> userEnded =
        std::make_shared<Stream>("uri", StreamType::User, TrackState::TrackEnded, TrackState::TrackEnded, properties_);
    const std::shared_ptr<tavrin::room::Stream> presentation = std::make_shared<Stream>(
        "uri", StreamType::Presentation, TrackState::TrackEnabled, TrackState::TrackEnabled, properties_);
    // URIs are compared with regard to case, so "URI" and "uri" name different streams.
    const std::shared_ptr<tavrin::room::Stream> upper = std::make_shared<Stream>(
        "URI", StreamType::User, TrackState::TrackEnabled, TrackState::TrackEnabled, properties_);
    EXPECT_TRUE(user == userEnded);
    EXPECT_FALSE(user == presentation);
    EXPECT_FALSE(user == upper);

    // A null handle yields a default record instead of failing, so callers can take a snapshot
    // without checking for null first.
    const api::protocol::StreamData missing = Stream::GetCurrentState(nullptr);
    EXPECT_EQ(missing.Type, StreamType::Presentation);
    EXPECT_EQ(missing.AudioState, TrackState::TrackDisabled);
    const api::protocol::MemberData nobody = Member::GetCurrentState(nullptr);
    EXPECT_EQ(nobody.Role, MemberRole::Audience);
    EXPECT_EQ(nobody.State, MemberState::Offline);
}

// The check follows directly on the call, so the answer has to be given inside CommitChanges. The
// status starts as kOk so that a callback that was not run shows up as a failure. Without a
// service a member answers kGone, but a room answers kUnauthorized with a message.
TEST_F(RoomModelTest, CommitWithoutServiceAnswersGoneAtOnce) {
    const auto member = NewMember(Data("a", "A", 1));
    RequestStatus status = RequestStatus::kOk;
    member->CommitChanges([&](const RequestStatus& s, const std::string&) { status = s; });
    EXPECT_EQ(status, RequestStatus::kGone);
    // With no service there is nothing to reload from; the call just has to return.
    member->Reload();

    const auto room = NewRoom(NewMember(Data("self", "Self", 1)));
    std::string message;
    room->CommitChanges([&](const RequestStatus& s, const std::string& m) {
        status = s;
        message = m;
    });
    EXPECT_EQ(status, RequestStatus::kUnauthorized);
    EXPECT_EQ(message, "no room service");
}

// An update is applied when its time is strictly later than the member's, so one with the equal
// time 1000 is dropped. The exception is the self member when the caller asks for direct
// application: then even time 500 overwrites 1000.
TEST_F(RoomModelTest, MembersMergeBySessionIdAndLastUpdate) {
    struct Case {
        const char* name;
        int64_t updateTime;
        // Chooses the target of the update: the self member when true, the ordinary member "a"
        // when false.
        bool self;
        // Passed on to MembersUpdated. False treats an update of the self member like one for
        // another member, so its time decides.
        bool applySelfDirectly;
        bool applied;
    };
    const std::vector<Case> cases = {
        {"newer", 2000, false, false, true},
        {"equal", 1000, false, false, false},
        {"older", 500, false, false, false},
        {"self, older, directly", 500, true, true, true},
        {"self, older, pending update", 500, true, false, false},
        {"self, newer, pending update", 2000, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto self = NewMember(Data("self", "Self", 1000));
        const auto room = NewRoom(self);
        // Both members are listed with time 1000, so the case times 500, 1000 and 2000 fall
        // before, at and after it.
        room->AddMembers({Data("self", "Self", 1000), Data("a", "A", 1000)}, true);
        const std::string id = c.self ? "self" : "a";
        api::protocol::MemberUpdateData update;
        update.SessionId = id;
        update.ScreenName = "Renamed";
        update.LastUpdate = At(c.updateTime);
        room->MembersUpdated({update}, c.applySelfDirectly);
        const auto members = room->BuildSessionIdToExistingMembersMap();
        EXPECT_EQ(members.at(id)->GetObservableScreenName()->GetValue() == "Renamed", c.applied);
    }
}

// What a room event's record makes of a member, without the member's snapshot, is what the record's
// difference with that snapshot gives, or nothing for a record that is not newer.
TEST_F(RoomModelTest, UpdateFromANewerRecordIsTheRecordsDifferenceWithTheSnapshot) {
    // Comparing printed text covers the printed fields in one step. A missing update prints as an
    // empty string, so whether there is one is checked separately.
    const auto printed = [](const boost::optional<api::protocol::MemberUpdateData>& update) {
        std::ostringstream text;
        if (update) {
            text << *update;
        }
        return text.str();
    };
    // An empty function leaves its side as built. changeRecord runs after the record's time has
    // been set to 2000, so a case can turn the time back.
    struct Case {
        const char* name;
        std::function<void(api::protocol::MemberData*)> changeRecord;
        std::function<void(Member*)> changeMember;
    };
    const std::vector<Case> cases = {
        {"only newer", [](api::protocol::MemberData* record) { record->LastUpdate = At(2000); }, nullptr},
        {"equal time, another name",
         [](api::protocol::MemberData* record) {
             record->ScreenName = "B";
             // Equal times do not count as newer: 1000 < 1000 is false, so the new name must yield
             // no update at all.
             record->LastUpdate = At(1000);
         },
         nullptr},
        {"older, another name",
         [](api::protocol::MemberData* record) {
             record->ScreenName = "B";
             record->LastUpdate = At(500);
         },
         nullptr},
        {"another name", [](api::protocol::MemberData* record) { record->ScreenName = "B"; }, nullptr},
        {"another role", [](api::protocol::MemberData* record) { record->Role = MemberRole::Moderator; }, nullptr},
        {"another state", [](api::protocol::MemberData* record) { record->State = MemberState::HandRaised; }, nullptr},
        {"a video state",
         [](api::protocol::MemberData* record) { record->Streams[1].VideoState = TrackState::TrackDisabled; }, nullptr},
        {"an audio state",
         [](api::protocol::MemberData* record) { record->Streams[0].AudioState = TrackState::TrackDisabled; }, nullptr},
        {"another uri", [](api::protocol::MemberData* record) { record->Streams[1].Uri += "-2"; }, nullptr},
        {"another type", [](api::protocol::MemberData* record) { record->Streams[0].Type = StreamType::Presentation; },
         nullptr},
        {"streams swapped",
         [](api::protocol::MemberData* record) { std::swap(record->Streams[0], record->Streams[1]); }, nullptr},
        {"a stream fewer", [](api::protocol::MemberData* record) { record->Streams.pop_back(); }, nullptr},
        {"an empty stream held", nullptr,
         [](Member* member) {
             // GetValue gives a copy of the list here, so the changed copy has to be set back. The
             // member then holds a null entry at index 0 while the record still has a user stream
             // there, and the comparison has to cope with that.
             auto streams = member->GetObservableStreams()->GetValue();
             streams[0] = nullptr;
             member->GetObservableStreams()->SetValue(streams);
         }},
        {"all of it",
         [](api::protocol::MemberData* record) {
             record->ScreenName = "B";
             record->Role = MemberRole::Audience;
             record->State = MemberState::Offline;
             record->Streams.clear();
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        api::protocol::MemberData held = Data("a", "A", 1000);
        // The second stream makes the index cases possible: a swap, a removal, and a change at
        // index 1 that leaves index 0 as it was.
        held.Streams.push_back({StreamType::Presentation, "kovra://example.com/a-screen", TrackState::TrackEnabled,
                                TrackState::TrackEnabled});
        const auto member = NewMember(held);
        if (c.changeMember) {
            c.changeMember(member.get());
        }
        // Copied from the held data, not from the member, so what changeMember did remains a
        // difference between the two.
        api::protocol::MemberData record = held;
        record.LastUpdate = At(2000);
        if (c.changeRecord) {
            c.changeRecord(&record);
        }
        // Works out the answer the long way: the strict time test first, then the difference with
        // a full snapshot. A record at 2000 against a member at 1000 goes to TryGetDifference,
        // while one at 1000 or 500 gives none. The time test is needed here because
        // TryGetDifference also reports changed fields of an older record.
        const boost::optional<api::protocol::MemberUpdateData> expected =
            member->GetObservableLastUpdate()->GetValue() < record.LastUpdate
                ? record.TryGetDifference(Member::GetCurrentState(member), boost::none)
                : boost::none;
        // The expected value is computed before this call, so nothing done to the record through
        // the pointer can influence it.
        const auto actual = member->TryGetUpdateFromNewer(&record);
        EXPECT_EQ(actual.has_value(), expected.has_value());
        EXPECT_EQ(printed(actual), printed(expected));
    }
}

// The member index of the member-list operations: every member by its session id, the first of a
// repeated id, nothing for an id not held, and a replaced id under its new value.
TEST_F(RoomModelTest, TheMemberIndexFindsTheFirstMemberOfEachSessionId) {
    tavrin::room::Room::Members members;
    for (int i = 0; i < 300; ++i) {
        members.push_back(NewMember(Data("member-" + std::to_string(i), "M", 1000)));
    }
    // Repeats the id of members[7] but comes later in the list, so looking up "member-7" must
    // still give members[7].
    const auto repeated = NewMember(Data("member-7", "Second", 1000));
    const auto noId = NewMember(Data("", "No id", 1000));
    const auto renamed = NewMember(Data("old-id", "Renamed", 1000));
    // The id changes before the index is built, and the index has to use the current one: "new-id"
    // finds the member and "old-id" finds nothing.
    renamed->SetSessionId("new-id");
    members.push_back(repeated);
    members.push_back(noId);
    members.push_back(renamed);
    const RoomMemberIndex index(members);
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(index.Find("member-" + std::to_string(i)), members[i].get()) << i;
    }
    EXPECT_EQ(index.Find(""), noId.get());
    EXPECT_EQ(index.Find("new-id"), renamed.get());
    EXPECT_EQ(index.Find("old-id"), nullptr);
    EXPECT_EQ(index.Find("member-300"), nullptr);
    // The list keeps its 303 entries, including the repeated member that Find cannot reach.
    EXPECT_EQ(index.GetMembers().size(), members.size());
    EXPECT_EQ(RoomMemberIndex({}).Find("member-1"), nullptr);
}

// Follows one room through adding, adding again, removing and an update for a stranger. The
// counter shows when the member list is published: once on subscribing, once for the first add and
// once for the removal that matches, which makes 3.
TEST_F(RoomModelTest, AddAndRemoveKeepOrderAndObjects) {
    const auto self = NewMember(Data("self", "Self", 1000));
    const auto room = NewRoom(self);
    int listChanges = 0;
    const auto subscription = room->GetObservableMembers()->Subscribe(
        [&](const tavrin::common::ObservableChange<tavrin::room::Room::Members>&) { ++listChanges; });

    // The order of the records becomes the order of the list. The record for "self" gives the self
    // member its place, but with the flag false its values are ignored, and the room lists the
    // existing object instead of making a second one.
    room->AddMembers({Data("a", "A", 1000), Data("self", "Elsewhere", 1), Data("b", "B", 1000)}, false);
    EXPECT_EQ(Ids(room->GetObservableMembers()->GetValue()), (std::vector<std::string>{"a", "self", "b"}));
    EXPECT_EQ(self->GetObservableScreenName()->GetValue(), "Self") << "the flag keeps the self member's values";
    EXPECT_EQ(room->GetObservableMembers()->GetValue()[1].get(), self.get());
    const auto a = room->BuildSessionIdToExistingMembersMap().at("a");

    // An existing member keeps its object and place, and takes the data even when older.
    room->AddMembers({Data("a", "Older", 10)}, false);
    // This differs from MembersUpdated, which drops an older update: adding at time 10 overwrites
    // values from time 1000. As neither the set nor the order of members changes, the list is not
    // published again.
    EXPECT_EQ(room->BuildSessionIdToExistingMembersMap().at("a").get(), a.get());
    EXPECT_EQ(a->GetObservableScreenName()->GetValue(), "Older");
    EXPECT_EQ(listChanges, 2);

    // An id that is not in the room changes nothing, so there is no notification either.
    room->RemoveMembers({Data("nobody", "", 1)});
    EXPECT_EQ(listChanges, 2);
    // Removal takes both members out in a single publication. The self object outlives its place
    // in the list and still receives the values of the removal record, here the name "Left".
    room->RemoveMembers({Data("self", "Left", 5000), Data("a", "A", 1)});
    EXPECT_EQ(Ids(room->GetObservableMembers()->GetValue()), (std::vector<std::string>{"b"}));
    EXPECT_EQ(self->GetObservableScreenName()->GetValue(), "Left");
    EXPECT_EQ(listChanges, 3);

    // An update for an id not in the room is ignored, however new it is; it must not add a member.
    api::protocol::MemberUpdateData unknown;
    unknown.SessionId = "nobody";
    unknown.LastUpdate = At(9000);
    room->MembersUpdated({unknown}, true);
    EXPECT_EQ(listChanges, 3);
}

TEST_F(RoomModelTest, RoomSnapshotTreatsEmptyAsAbsent) {
    const auto room = NewRoom(NewMember(Data("self", "Self", 1)));
    const api::protocol::RoomData state = Room::GetCurrentState(room);
    EXPECT_EQ(state.GetRoomId(), std::string("room"));
    // The room was built with none for both fields, and the snapshot must return none rather than
    // a present but empty string.
    EXPECT_FALSE(state.GetAlias());
    EXPECT_FALSE(state.GetBridgeId());
    EXPECT_EQ(state.GetPin(), std::string("1234"));
    // As with members and streams, a null handle gives a default record, here one of type Channel.
    EXPECT_EQ(Room::GetCurrentState(nullptr).GetType(), RoomType::Channel);
}

TEST_F(RoomModelTest, ReadOnlySelfPassesReadsAndRefusesChanges) {
    // Must exist before the refused calls below, because it gathers the assertions they raise; the
    // last line of the test counts them.
    tavrin::test::ExpectedDebugAssertions expected;
    const auto member = NewMember(Data("self", "Self", 1));
    const SelfMember view(member);
    std::vector<std::string> seen;
    const auto subscription = view.GetObservableScreenName()->Subscribe(
        [&](const tavrin::common::ObservableChange<std::string>& change) { seen.push_back(change.value); });
    // The write through the view is refused, so neither the member nor the subscriber sees
    // "Changed". A write to the member itself does pass through to the view.
    view.GetObservableScreenName()->SetValue("Changed");
    EXPECT_EQ(member->GetObservableScreenName()->GetValue(), "Self");
    member->GetObservableScreenName()->SetValue("Backend");
    EXPECT_EQ(view.GetObservableScreenName()->GetValue(), "Backend");
    EXPECT_EQ(seen, (std::vector<std::string>{"Self", "Backend"}));
    // Asking twice must give the same observable object, not a new wrapper for each call.
    EXPECT_EQ(view.GetObservableStreams().get(), view.GetObservableStreams().get());

    RequestStatus status = RequestStatus::kOk;
    const_cast<SelfMember&>(view).CommitChanges([&](const RequestStatus& s, const std::string&) { status = s; });
    EXPECT_EQ(status, RequestStatus::kBadRequest) << "answered at once, not never";
    const_cast<SelfMember&>(view).Reload();
    // The three reports come from SetValue, CommitChanges and Reload.
    EXPECT_EQ(expected.CountContaining("read-only"), 3u);
}

TEST_F(RoomModelTest, OptionsBuildPrintAndConvert) {
    RoomOptionsBuilder builder;
    // The name keeps its outer spaces, while the alias is trimmed at both ends and keeps its inner
    // space. Options that are set but empty print as nothing, whereas the description, which was
    // not set, prints as N/A.
    builder.WithName(" Name ").WithAlias(" \t alias one\n").WithType(RoomType::TownHall).WithOptions({});
    const auto built = std::dynamic_pointer_cast<RoomOptions>(builder.BuildRoomOptions());
    ASSERT_TRUE(built);
    std::ostringstream printed;
    built->Print(&printed);
    EXPECT_EQ(printed.str(), "RoomOptions[Name= Name , Alias=alias one, Description=N/A, RoomType=TownHall, Options=]");
    // Building takes the name out of the builder: a second build finds it present but empty, while
    // the type is still there. Set the strings again before reusing a builder.
    const auto second = std::dynamic_pointer_cast<RoomOptions>(builder.BuildRoomOptions());
    EXPECT_EQ(second->GetName(), std::string());
    EXPECT_EQ(second->GetType(), RoomType::TownHall);

    ChannelOptionsBuilder channel;
    // Trimming leaves an empty string, but the alias still counts as set, so it survives the
    // conversion as empty rather than none.
    channel.WithAlias("   ");
    const auto options = std::dynamic_pointer_cast<ChannelOptions>(channel.BuildChannelOptions());
    const auto converted = options->ConvertToRoomOptions();
    EXPECT_EQ(converted->GetAlias(), std::string());
    EXPECT_FALSE(converted->GetName());
    // The channel options carry no type of their own here; the conversion supplies Channel and
    // leaves the unset name and options as none.
    EXPECT_EQ(converted->GetType(), RoomType::Channel);
    EXPECT_FALSE(converted->GetOptions());
}

TEST(RoomParticipantPollDelayTest, GrowsWithSizeAndFailures) {
    struct Case {
        uint64_t size;
        uint64_t errors;
        // In milliseconds.
        int64_t delay;
    };
    // The delay rises in steps with the size: 1000 up to 16, 2000 from 17, 32000 at 16384 and
    // 64000 just above. Errors double it, so size 0 with 3 errors gives 1000 * 2^3 = 8000. The
    // limit is 120000: 64000 doubled would be 128000 and is cut. With 70 errors the doubling would
    // exceed 64 bits, so the limit has to hold there as well.
    const std::vector<Case> cases = {{0, 0, 1000},      {16, 0, 1000},      {17, 0, 2000}, {16384, 0, 32000},
                                     {16385, 0, 64000}, {16385, 1, 120000}, {0, 3, 8000},  {0, 70, 120000}};
    for (const auto& c : cases) {
        EXPECT_EQ(RoomParticipantInfoObservableFactory::GetPollDelay(c.size, c.errors).count(), c.delay)
            << c.size << " " << c.errors;
    }
    RoomParticipantInfoData data;
    // Presenters are left out of the estimate: 3 participants and 10 audience members make 13.
    data.ParticipantCounts = {{MemberRole::Participant, 3}, {MemberRole::Presenter, 2}, {MemberRole::Audience, 10}};
    EXPECT_EQ(data.GetEstimatedSize(), 13u);
}

// A member whose commits answer with the statuses a test lists, in order.
class ScriptedMember : public tavrin::room::Member {
public:
    // The list must hold at least one answer, because CommitChanges indexes it with size() - 1,
    // which would wrap around for an empty one.
    explicit ScriptedMember(std::vector<RequestStatus> answers) : answers_(std::move(answers)) {}

    std::string GetSessionId() const override { return "self"; }
    // The observables are null, so the retry has to work through CommitChanges and Reload without
    // reading the member's properties.
    std::shared_ptr<tavrin::common::Observable<MemberState>> GetObservableState() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableScreenName() const override {
        return nullptr;
    }
    std::shared_ptr<tavrin::common::Observable<MemberRole>> GetObservableRole() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<Streams>> GetObservableStreams() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableLastUpdate() const override { return nullptr; }
    void CommitChanges(const CommitCallback& callback) override {
        // Past the end of the list the last answer repeats, so a single kConflict stands for an
        // endless run of conflicts.
        const RequestStatus answer = answers_[std::min(commits, answers_.size() - 1)];
        // Counted before the callback runs, because the callback may commit again from within.
        // Counting afterwards would give that nested commit the same answer and number.
        ++commits;
        if (holdAnswers) {
            // The number is copied now, so a held answer keeps its own text even if more commits
            // follow before it is released.
            held.push_back([callback, answer, n = commits] { callback(answer, "answer " + std::to_string(n)); });
            return;
        }
        callback(answer, "answer " + std::to_string(commits));
    }
    void Reload() override { ++reloads; }

    size_t commits = 0;
    int reloads = 0;
    bool holdAnswers = false;
    // Answers waiting for the test to run them, in commit order; filled while holdAnswers is set.
    std::vector<std::function<void()>> held;

private:
    const std::vector<RequestStatus> answers_;
};

// Only a conflict is retried, at most three times, with one reload and one trip through the
// scheduler before each retry. With conflicts throughout that makes 4 commits and 3 reloads, and
// the fourth conflict is reported as "answer 4". A plain failure ends at the first answer.
TEST(MemberUpdateWithRetryTest, RetriesConflictsThreeTimes) {
    struct Case {
        const char* name;
        std::vector<RequestStatus> answers;
        size_t commits;
        int reloads;
        RequestStatus outcome;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"success", {RequestStatus::kOk}, 1, 0, RequestStatus::kOk, "answer 1"},
        {"conflict then success", {RequestStatus::kConflict, RequestStatus::kOk}, 2, 1, RequestStatus::kOk, "answer 2"},
        {"four conflicts", {RequestStatus::kConflict}, 4, 3, RequestStatus::kConflict, "answer 4"},
        {"failure", {RequestStatus::kFailed}, 1, 0, RequestStatus::kFailed, "answer 1"},
    };
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto member = std::make_shared<ScriptedMember>(c.answers);
        std::vector<std::pair<RequestStatus, std::string>> results;
        int scheduled = 0;
        // The scheduler runs the retry at once, so the whole chain has finished when this call
        // returns. The result is kept in a variable because it is the handle that controls the
        // running update.
        const auto update = MemberUpdateWithRetry::CommitChanges(
            disposables, member, [&](const RequestStatus& s, const std::string& m) { results.emplace_back(s, m); },
            [&](const std::function<void()>& retry) {
                ++scheduled;
                retry();
            });
        EXPECT_EQ(member->commits, c.commits);
        EXPECT_EQ(member->reloads, c.reloads);
        EXPECT_EQ(scheduled, c.reloads);
        // However many attempts were made, the caller hears one result. This is an ASSERT because
        // the lines below read the first element.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].first, c.outcome);
        EXPECT_EQ(results[0].second, c.message);
    }
}

TEST(MemberUpdateWithRetryTest, DroppedRetryReportsItsConflictAndDisposingSilences) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    {
        const auto member = std::make_shared<ScriptedMember>(std::vector<RequestStatus>{RequestStatus::kConflict});
        std::vector<std::string> results;
        // The scheduler lets the retry go without running it. The caller must still get an answer,
        // so the update reports the conflict it was about to retry.
        const auto update = MemberUpdateWithRetry::CommitChanges(
            disposables, member, [&](const RequestStatus&, const std::string& m) { results.push_back(m); },
            [](const std::function<void()>&) {});
        EXPECT_EQ(results, (std::vector<std::string>{"answer 1"}));
    }
    {
        const auto member = std::make_shared<ScriptedMember>(std::vector<RequestStatus>{RequestStatus::kOk});
        member->holdAnswers = true;
        int results = 0;
        auto update = MemberUpdateWithRetry::CommitChanges(
            disposables, member, [&](const RequestStatus&, const std::string&) { ++results; },
            [](const std::function<void()>& retry) { retry(); });
        // Disposed while the commit is still unanswered; the answer released on the next line
        // arrives late and must not reach the caller.
        update->Dispose();
        member->held[0]();
        EXPECT_EQ(results, 0);
        // The member owns these callbacks, so one that refers back to the member would keep both
        // alive. Clearing the list ends that.
        member->held.clear();
    }
    {
        const auto member = std::make_shared<ScriptedMember>(std::vector<RequestStatus>{RequestStatus::kConflict});
        int results = 0;
        // Keeps the retry alive past Dispose. If it were dropped earlier, the update would report
        // its conflict, as in the first block, and the final check would fail.
        std::function<void()> later;
        auto update = MemberUpdateWithRetry::CommitChanges(
            disposables, member, [&](const RequestStatus&, const std::string&) { ++results; },
            [&](const std::function<void()>& retry) { later = retry; });
        update->Dispose();
        later();
        EXPECT_EQ(member->commits, 1u) << "an abandoned update sends nothing more";
        EXPECT_EQ(results, 0);
    }
}

}  // namespace
}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
