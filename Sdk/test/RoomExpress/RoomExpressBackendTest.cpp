/*
 * Runs room-level Express objects against a test backend, covering joining, creating, remote
 * publishing, subscribing to a member's stream, room service look-up and the factory. Most calls
 * answer through callbacks, so a test hands in a recorder, waits for its outcome and then checks
 * status, value and sometimes the thread. Request counts taken before and after a step show
 * whether the backend was asked at all. Cases that are refused for bad options also expect one
 * debug assertion with a known text. Some tests change the backend's behavior with knobs to delay
 * success or to keep an answer from coming.
 */
#include "Api/Express/JoinRoomOptionsBuilder.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"
#include "Api/Express/PublishToRoomOptionsBuilder.h"
#include "Api/Express/SubscribeToMemberStreamOptionsBuilder.h"
#include "Api/Room/Stream.h"
#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Express/RoomExpressFactory.h"
#include "Sdk/Room/Stream.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/Video/NativeRenderLayerReferenceFactory.h"
#include "RoomExpressFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

namespace {

using tavrin::room::MemberRole;
using tavrin::room::RoomType;

constexpr const char* kRoomExpressSourceUri = "rtmp://media.example.com/live/room";

class RoomExpressBackendTest : public RoomExpressFixture {
protected:
    // Room options of the application's own making.
    class ForeignRoomOptions : public tavrin::room::RoomOptions {};
    // This type and the other foreign ones satisfy the public interface without being the SDK's
    // own class, so passing them must lead to the "wrong type" refusal and not to a bad cast.
    class ForeignJoinOptions : public tavrin::express::JoinRoomOptions {};
    class ForeignMemberStreamOptions : public tavrin::express::SubscribeToMemberStreamOptions {};

    // Returns null when no member has the session id, so a caller should first wait for the
    // session to appear in the list.
    static std::shared_ptr<tavrin::room::Member> FindMember(const tavrin::room::Room::Members& members,
                                                            const std::string& sessionId) {
        for (const auto& member : members) {
            if (member->GetSessionId() == sessionId) {
                return member;
            }
        }
        return nullptr;
    }

    // Publish-to-room options for the backend's remote source, with a stream token of the session.
    static std::shared_ptr<const api::express::PublishToRoomOptions> RemoteIntoRoom(const std::string& roomId,
                                                                                    const std::string& sessionId) {
        api::express::PublishRemoteOptionsBuilder remote;
        remote.WithStreamUri(kRoomExpressSourceUri).WithTags({"source:one"}).WithStreamToken(StreamToken(sessionId));
        api::express::PublishToRoomOptionsBuilder builder;
        builder.WithRoomId(roomId)
            .WithMemberRole(MemberRole::Presenter)
            .WithStreamType(tavrin::room::StreamType::Presentation)
            .WithScreenName("remote-source")
            .WithPublishRemoteOptions(remote.BuildPublishRemoteOptions());
        // The builder hands out the interface type, while PublishRemote takes the SDK's own class.
        // The unchecked cast relies on the builder making exactly that class.
        return std::static_pointer_cast<const api::express::PublishToRoomOptions>(builder.BuildPublishToRoomOptions());
    }

    using PublisherPointer = std::shared_ptr<tavrin::express::ExpressPublisher>;
    // Turns the observable into a single blocking result: a value is recorded as kOk with the
    // publisher, an error as its status with a null publisher.
    static RoomExpressOutcomes<PublisherPointer>::Outcome PublishRemote(
        const std::shared_ptr<api::express::RoomExpress>& roomExpress, const RoomPointer& room,
        const std::shared_ptr<const api::express::PublishToRoomOptions>& options) {
        // Declared before the subscription, whose lambdas write to it by reference; locals are
        // destroyed in reverse order, so the subscription goes first.
        RoomExpressOutcomes<PublisherPointer> published;
        const auto subscription =
            roomExpress->PublishRemote(room, options)
                ->Subscribe(observable::Subscriber<PublisherPointer, RequestStatus>(
                    [&published](const PublisherPointer& publisher) {
                        published.Record(RequestStatus::kOk, publisher);
                    },
                    [] {}, [&published](const RequestStatus& status) { published.Record(status, nullptr); }));
        return published.Wait();
    }
};

// One object joins by alias and the other by room id, and both must land in the same room. Each
// then has to see the other's screen name and role, not just its own.
TEST_F(RoomExpressBackendTest, TwoObjectsJoinOneRoomAndSeeEachOther) {
    const auto first = NewRoomExpress();
    const auto second = NewRoomExpress();
    const std::string firstSession = SessionIdOf(first);
    const std::string secondSession = SessionIdOf(second);
    const std::string alias = UniqueAlias();
    // The room has to exist before either join. Creating it does not enter it, so the first object
    // still needs a join of its own.
    const RoomPointer room = CreateRoom(first, alias);
    ASSERT_TRUE(room);

    RoomExpressMemberLists firstMembers;
    RoomExpressOutcomes<RoomServicePointer> firstJoined;
    first->JoinRoom(JoinByAlias(alias, "alpha"), Joined(&firstJoined), firstMembers.Callback());
    const auto firstOutcome = firstJoined.Wait();
    ASSERT_EQ(firstOutcome.status, RequestStatus::kOk);
    // The answer must arrive on the callback thread. The name is searched for as a part, since the
    // recorded thread name may hold more than that.
    EXPECT_NE(firstOutcome.thread.find(kCallbackThread), std::string::npos) << firstOutcome.thread;
    // The members callback has the list of the moment before the join callback runs.
    EXPECT_GE(firstMembers.Count(), 1u);

    api::express::JoinRoomOptionsBuilder byId;
    byId.WithRoomId(room->GetRoomId()).WithScreenName("beta").WithRole(MemberRole::Moderator);
    RoomExpressMemberLists secondMembers;
    const RoomServicePointer secondService = Join(second, byId.BuildJoinRoomOptions(), &secondMembers);
    ASSERT_TRUE(secondService);

    // Member lists arrive on their own schedule, so both are waited for before the last list is
    // read. The first member can only learn of the second through a later change.
    ASSERT_TRUE(firstMembers.WaitForSessions({firstSession, secondSession}));
    ASSERT_TRUE(secondMembers.WaitForSessions({firstSession, secondSession}));
    const auto beta = FindMember(firstMembers.Last(), secondSession);
    ASSERT_TRUE(beta);
    EXPECT_EQ(beta->GetObservableScreenName()->GetValue(), "beta");
    EXPECT_EQ(beta->GetObservableRole()->GetValue(), MemberRole::Moderator);
    const auto alpha = FindMember(secondMembers.Last(), firstSession);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->GetObservableScreenName()->GetValue(), "alpha");
    // The first join names no role at the call and is expected to end as Participant, while a join
    // by alias alone, in a test further down, is expected to end as Audience.
    EXPECT_EQ(alpha->GetObservableRole()->GetValue(), MemberRole::Participant);
    // A join that has answered must not leave a job behind in either object.
    EXPECT_EQ(first->GetPendingJobCount(), 0u);
    EXPECT_EQ(second->GetPendingJobCount(), 0u);
}

// Joins the same room three times through one object: first for real, then with unchanged values,
// then with a new screen name. Only the first may enter the room and only the last may send an
// update.
TEST_F(RoomExpressBackendTest, ASecondJoinReusesTheCachedRoomServiceWithoutCommittingOrEntering) {
    const auto roomExpress = NewRoomExpress();
    const std::string alias = UniqueAlias();
    const RoomPointer room = CreateRoom(roomExpress, alias);
    ASSERT_TRUE(room);
    RoomExpressMemberLists firstMembers;
    const RoomServicePointer service = Join(roomExpress, JoinByAlias(alias, "gamma"), &firstMembers);
    ASSERT_TRUE(service);
    EXPECT_EQ(roomExpress->GetCachedRoomServiceCount(), 1u);
    // Both counts are taken after the first join, so the comparisons below measure only what the
    // later joins send.
    const size_t joins = CountRequests("chat.JoinRoom");
    const size_t updates = CountRequests("chat.UpdateMember");

    // Same values as the self member holds, named by id this time: the cached service answers at once.
    api::express::JoinRoomOptionsBuilder again;
    again.WithRoomId(room->GetRoomId()).WithScreenName("gamma");
    RoomExpressMemberLists secondMembers;
    // Compares pointers: the caller must get the very same room service back, not an equal one.
    EXPECT_EQ(Join(roomExpress, again.BuildJoinRoomOptions(), &secondMembers), service);
    EXPECT_EQ(CountRequests("chat.JoinRoom"), joins);
    EXPECT_EQ(CountRequests("chat.UpdateMember"), updates);
    EXPECT_EQ(roomExpress->GetCachedRoomServiceCount(), 1u);
    // The second join sends no request to enter, yet its members callback must still be given a
    // list.
    EXPECT_GE(secondMembers.Count(), 1u);

    // Another screen name is committed, still without entering again.
    api::express::JoinRoomOptionsBuilder renamed;
    renamed.WithRoomAlias(alias).WithScreenName("delta");
    // This join names the room by alias and the one before by id, so the cached service has to be
    // found either way.
    EXPECT_EQ(Join(roomExpress, renamed.BuildJoinRoomOptions()), service);
    EXPECT_EQ(CountRequests("chat.JoinRoom"), joins);
    // Only growth is required here, not an exact number of update requests.
    EXPECT_GT(CountRequests("chat.UpdateMember"), updates);
    // Read right after the join has answered, so the new name must be in the self member by then
    // and not follow later.
    EXPECT_EQ(service->GetSelf()->GetObservableScreenName()->GetValue(), "delta");

    // Both members callbacks stay subscribed, for as long as the room service lives.
    const auto other = NewRoomExpress();
    const std::string otherSession = SessionIdOf(other);
    // Held: a room service that goes leaves its room.
    const RoomServicePointer otherService = Join(other, JoinByAlias(alias, "epsilon"));
    ASSERT_TRUE(otherService);
    // The newcomer must reach the callback of the first join and that of the second, so a later
    // join must not replace the earlier subscription.
    EXPECT_TRUE(firstMembers.WaitForSessions({otherSession}));
    EXPECT_TRUE(secondMembers.WaitForSessions({otherSession}));
}

TEST_F(RoomExpressBackendTest, AJoinWithNothingGivenEntersAsAnAudienceMemberWithARandomName) {
    const auto roomExpress = NewRoomExpress();
    const std::string alias = UniqueAlias();
    ASSERT_TRUE(CreateRoom(roomExpress, alias));
    const RoomServicePointer service = Join(roomExpress, JoinByAlias(alias));
    ASSERT_TRUE(service);
    const auto self = service->GetSelf();
    EXPECT_EQ(self->GetObservableRole()->GetValue(), MemberRole::Audience);
    const std::string name = self->GetObservableScreenName()->GetValue();
    // A UUID in text form has 32 hex digits and 4 hyphens, 36 characters in all, grouped
    // 8-4-4-4-12.
    ASSERT_EQ(name.size(), 36u) << name;
    // Index 14 follows 8 digits, a hyphen, 4 digits and another hyphen, so it is the first digit
    // of the third group. That digit is the UUID version, and 4 stands for a random one.
    EXPECT_EQ(name[14], '4') << name;
}

// The cache must not keep a room service alive, and a later join to the same room must work from a
// fresh entry.
TEST_F(RoomExpressBackendTest, RoomServicesLeaveTheCacheWhenTheyGo) {
    const auto roomExpress = NewRoomExpress();
    const std::string alias = UniqueAlias();
    ASSERT_TRUE(CreateRoom(roomExpress, alias));
    RoomServicePointer service = Join(roomExpress, JoinByAlias(alias));
    ASSERT_TRUE(service);
    EXPECT_EQ(roomExpress->GetCachedRoomServiceCount(), 1u);
    // The cache holds it weakly: the caller's reference is the last one.
    service.reset();
    // Polled instead of checked once, so the test does not depend on the entry going within the
    // reset itself.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return roomExpress->GetCachedRoomServiceCount() == 0; }));
    const RoomServicePointer again = Join(roomExpress, JoinByAlias(alias));
    EXPECT_TRUE(again);
    // One entry and not two: the old one must not linger beside the new one.
    EXPECT_EQ(roomExpress->GetCachedRoomServiceCount(), 1u);
}

// Covers refusals made by the SDK and one made by the backend. Both kinds must look alike to the
// caller: a failure status, no room service, and an answer on the callback thread.
TEST_F(RoomExpressBackendTest, JoinFailuresAnswerOnTheCallbackThreadWithoutARoomService) {
    const auto roomExpress = NewRoomExpress();
    SessionIdOf(roomExpress);
    api::express::JoinRoomOptionsBuilder neither;
    // A screen name is given but neither room id nor alias, so the options have the right type and
    // still name no room.
    neither.WithScreenName("nobody");
    struct Case {
        const char* name;
        std::shared_ptr<const tavrin::express::JoinRoomOptions> options;
        // Unset: any failure the backend answers.
        boost::optional<RequestStatus> status;
        const char* assertion;
    };
    // The first three cases are refused for their options with a fixed status and assertion text.
    // The unknown room uses a fresh alias that was never created, so its status is left open and
    // no assertion is checked.
    const std::vector<Case> cases = {
        {"no options", nullptr, RequestStatus::kBadRequest, "JoinRoom options are of wrong type"},
        {"foreign options", std::make_shared<ForeignJoinOptions>(), RequestStatus::kBadRequest,
         "JoinRoom options are of wrong type"},
        {"neither id nor alias", neither.BuildJoinRoomOptions(), RequestStatus::kBadRequest,
         "JoinRoom options need to contain either room ID or room alias"},
        {"unknown room", JoinByAlias(UniqueAlias()), boost::none, ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Made anew for each case, so the count of one below covers this case alone, although two
        // cases share the same text.
        const tavrin::test::ExpectedDebugAssertions assertions;
        RoomExpressOutcomes<RoomServicePointer> joined;
        roomExpress->JoinRoom(item.options, Joined(&joined), tavrin::express::RoomExpress::MembersChangedCallback());
        const auto outcome = joined.Wait();
        if (item.status) {
            EXPECT_EQ(outcome.status, *item.status);
        } else {
            EXPECT_NE(outcome.status, RequestStatus::kOk);
        }
        EXPECT_FALSE(outcome.value);
        EXPECT_NE(outcome.thread.find(kCallbackThread), std::string::npos) << outcome.thread;
        // An empty text marks a case with no assertion to look for.
        if (*item.assertion != '\0') {
            EXPECT_EQ(assertions.CountContaining(item.assertion), 1u);
        }
    }
    // A join that fails must not leave its room service in the cache.
    EXPECT_EQ(roomExpress->GetCachedRoomServiceCount(), 0u);
    // The answer may reach the test a moment before the job is taken away, so the count is polled.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return roomExpress->GetPendingJobCount() == 0; }));
}

// Creating twice under one alias must give the same room both times instead of a conflict, with a
// request sent for each call.
TEST_F(RoomExpressBackendTest, CreatingAnExistingRoomGetsItOnANewRoomServiceEachTime) {
    const auto roomExpress = NewRoomExpress();
    const std::string alias = UniqueAlias();
    // Taken before the first call, so the two creates below must raise it by exactly two.
    const size_t creates = CountRequests("chat.CreateRoom");
    const RoomPointer first = CreateRoom(roomExpress, alias);
    const RoomPointer second = CreateRoom(roomExpress, alias);
    ASSERT_TRUE(first && second);
    // The two room objects are compared by id, since each call may return its own object for the
    // same room.
    EXPECT_EQ(first->GetRoomId(), second->GetRoomId());
    EXPECT_EQ(CountRequests("chat.CreateRoom"), creates + 2);
    // Neither room service entered a room, so none was cached.
    EXPECT_EQ(roomExpress->GetCachedRoomServiceCount(), 0u);
}

TEST_F(RoomExpressBackendTest, ARoomWithoutDescriptionGetsTheDescriptionOfItsType) {
    const auto roomExpress = NewRoomExpress();
    // Pairs each room type with the description the backend must end up holding; the text also
    // labels the case in a failure message.
    const std::vector<std::pair<RoomType, std::string>> cases = {
        {RoomType::DirectChat, "Direct Chat"},       {RoomType::MultiPartyChat, "Multi Party Chat"},
        {RoomType::ModeratedChat, "Moderated Chat"}, {RoomType::TownHall, "Town Hall"},
        {RoomType::Channel, "Room Channel"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.second);
        RoomExpressOutcomes<RoomPointer> created;
        // A new alias for every case makes a new room, since an alias already in use would return
        // the older room with the description of its own type.
        roomExpress->CreateRoom(RoomOptions(UniqueAlias(), item.first), Created(&created));
        const auto outcome = created.Wait();
        ASSERT_EQ(outcome.status, RequestStatus::kOk);
        // Asks the backend for what it stored, so the check covers what was sent and not only what
        // the client object says.
        const auto inspected = backend_->InspectRoom(outcome.value->GetRoomId());
        ASSERT_TRUE(inspected);
        EXPECT_EQ(inspected->room().description(), item.second);
    }
    // A description given, even an empty one, is kept.
    RoomExpressOutcomes<RoomPointer> created;
    // An empty string differs from boost::none here: none lets the type's text be filled in, while
    // an empty one is a value and must come through unchanged.
    roomExpress->CreateRoom(std::make_shared<api::room::RoomOptions>(std::string("Name"), UniqueAlias(),
                                                                     std::string(""), RoomType::TownHall, boost::none),
                            Created(&created));
    const auto outcome = created.Wait();
    ASSERT_EQ(outcome.status, RequestStatus::kOk);
    EXPECT_EQ(backend_->InspectRoom(outcome.value->GetRoomId())->room().description(), "");
}

// Each set of options must be refused on the client with kBadRequest, so the backend never gets a
// create request.
TEST_F(RoomExpressBackendTest, IncompleteRoomOptionsAnswer400WithoutACreateRequest) {
    const auto roomExpress = NewRoomExpress();
    SessionIdOf(roomExpress);
    struct Case {
        const char* name;
        std::shared_ptr<const tavrin::room::RoomOptions> options;
        const char* assertion;
    };
    // Each case fails a different check, and the asserted text tells them apart. An empty name and
    // alias count as missing, while "Name" alone is enough to get as far as the room type check.
    // The text for the unsupported type stops at the bracket, where the value follows.
    const std::vector<Case> cases = {
        {"no options", nullptr, "Room options are of wrong type"},
        {"foreign options", std::make_shared<ForeignRoomOptions>(), "Room options are of wrong type"},
        {"empty name and alias",
         std::make_shared<api::room::RoomOptions>(std::string(""), std::string(""), boost::none, RoomType::TownHall,
                                                  boost::none),
         "Room options need to contain non-empty room name or alias"},
        {"no type",
         std::make_shared<api::room::RoomOptions>(std::string("Name"), boost::none, boost::none, boost::none,
                                                  boost::none),
         "Room options need to contain room type"},
        {"type outside the enumeration",
         std::make_shared<api::room::RoomOptions>(std::string("Name"), boost::none, boost::none,
                                                  static_cast<RoomType>(7), boost::none),
         "Unsupported room type ["},
    };
    // Taken once before the loop, so the comparison at the end covers all five cases together.
    const size_t creates = CountRequests("chat.CreateRoom");
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const tavrin::test::ExpectedDebugAssertions assertions;
        RoomExpressOutcomes<RoomPointer> created;
        roomExpress->CreateRoom(item.options, Created(&created));
        const auto outcome = created.Wait();
        EXPECT_EQ(outcome.status, RequestStatus::kBadRequest);
        EXPECT_FALSE(outcome.value);
        EXPECT_NE(outcome.thread.find(kCallbackThread), std::string::npos) << outcome.thread;
        // Exactly one assertion: a refusal must be reported, but not a second time further down
        // the call.
        EXPECT_EQ(assertions.CountContaining(item.assertion), 1u);
    }
    EXPECT_EQ(CountRequests("chat.CreateRoom"), creates);
}

// Tries one complete set of options first and then two broken ones, using the same room, so a
// refusal can only come from the options.
TEST_F(RoomExpressBackendTest, RemotePublishingIntoARoomAnswersWithThePublisherOrA400) {
    const auto roomExpress = NewRoomExpress();
    const std::string sessionId = SessionIdOf(roomExpress);
    const RoomPointer room = CreateRoom(roomExpress, UniqueAlias());
    ASSERT_TRUE(room);
    const auto published = PublishRemote(roomExpress, room, RemoteIntoRoom(room->GetRoomId(), sessionId));
    EXPECT_EQ(published.status, RequestStatus::kOk);
    ASSERT_TRUE(published.value);
    // A publisher must come with a stream id, since that is what others need to address the
    // stream.
    EXPECT_FALSE(published.value->GetStreamId().empty());

    class ForeignRemoteOptions : public tavrin::express::PublishRemoteOptions {};
    // Room id only. This differs from the next set, which does carry remote options but of a
    // foreign class; the two are caught by separate checks with different texts.
    api::express::PublishToRoomOptionsBuilder withoutRemote;
    withoutRemote.WithRoomId(room->GetRoomId());
    api::express::PublishToRoomOptionsBuilder foreignRemote;
    foreignRemote.WithRoomId(room->GetRoomId()).WithPublishRemoteOptions(std::make_shared<ForeignRemoteOptions>());
    // The first part of each pair is both the expected assertion text and the label of the case.
    const std::vector<std::pair<const char*, std::shared_ptr<const tavrin::express::PublishToRoomOptions>>> cases = {
        {"PublishToRoomOptions must contain publish remote options", withoutRemote.BuildPublishToRoomOptions()},
        {"Should not be called without valid PublishRemoteOptions", foreignRemote.BuildPublishToRoomOptions()},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.first);
        const tavrin::test::ExpectedDebugAssertions assertions;
        // Both option sets come from the SDK's own builder, so the cast holds even though their
        // contents are incomplete. The foreign class sits inside the second set and is not cast
        // here.
        const auto refused = PublishRemote(
            roomExpress, room, std::static_pointer_cast<const api::express::PublishToRoomOptions>(item.second));
        EXPECT_EQ(refused.status, RequestStatus::kBadRequest);
        EXPECT_FALSE(refused.value);
        EXPECT_EQ(assertions.CountContaining(item.first), 1u);
    }
}

// Follows a member's stream from publishing to subscribing while the backend refuses the first two
// setups. The SDK must get through this alone: wait 1 s, try again, wait 4 s, try again, succeed.
TEST_F(RoomExpressBackendTest, AMemberStreamIsSubscribedThroughTwoNotReadyAnswers) {
    const auto publisherExpress = NewRoomExpress();
    const auto viewerExpress = NewRoomExpress();
    const std::string publisherSession = SessionIdOf(publisherExpress);
    const std::string viewerSession = SessionIdOf(viewerExpress);
    const std::string alias = UniqueAlias();
    const RoomPointer room = CreateRoom(viewerExpress, alias);
    ASSERT_TRUE(room);
    RoomExpressMemberLists members;
    // Kept to the end of the test, because the viewer would leave the room with its room service
    // and stop receiving member changes.
    const RoomServicePointer viewerService = Join(viewerExpress, JoinByAlias(alias, "viewer"), &members);
    ASSERT_TRUE(viewerService);
    // A stream of the backend's remote source, announced by a member of the room.
    api::express::PublishRemoteOptionsBuilder remote;
    remote.WithStreamUri(kRoomExpressSourceUri).WithStreamToken(StreamToken(publisherSession));
    RoomExpressOutcomes<PublisherPointer> published;
    // Published through the session's Express object and not through the room one, so the room
    // learns nothing of the stream. The scripted member below has to announce it.
    publisherExpress->GetKovraExpress()->PublishRemote(
        remote.BuildPublishRemoteOptions(),
        [&published](const RequestStatus& status, const PublisherPointer& publisher) {
            published.Record(status, publisher);
        });
    const auto publisher = published.Wait().value;
    ASSERT_TRUE(publisher);
    // Built directly as the message the backend hands out, so a member can appear in the room
    // without any client behind it.
    roomapi::Member scripted;
    scripted.set_sessionid("scripted-presenter");
    scripted.set_screenname("presenter");
    scripted.set_role(roomapi::Presenter);
    scripted.set_state(roomapi::Active);
    scripted.set_lastupdate(NowMilliseconds());
    auto* announced = scripted.add_streams();
    announced->set_type(roomapi::User);
    // The stream id of the real publisher ends the URI, which ties the scripted announcement to a
    // stream that can actually be subscribed to.
    announced->set_uri("kovra://example.com/" + publisher->GetStreamId());
    announced->set_audiostate(roomapi::TrackEnabled);
    announced->set_videostate(roomapi::TrackEnabled);
    ASSERT_TRUE(backend_->SetScriptedMember(room->GetRoomId(), scripted));
    // The viewer must have received the scripted member before its streams are read; FindMember
    // would return null otherwise.
    ASSERT_TRUE(members.WaitForSessions({"scripted-presenter"}));
    const auto streams = FindMember(members.Last(), "scripted-presenter")->GetObservableStreams()->GetValue();
    ASSERT_EQ(streams.size(), 1u);

    // The backend's word for a stream whose origin is not ready yet.
    testbackend::FaultKnobs knobs;
    knobs.setupStreamStatusWord = "stream-not-ready";
    // The backend counts the failures it served from its start, over every test of the run.
    static uint32_t failuresServed = 0;
    // The limit counts from the backend's start, so it has to grow with every run of this test.
    // The first run sets 2; a repeat in the same process sets 4, of which two are already used up,
    // and again gets two failures.
    failuresServed += 2;
    knobs.setupStreamFailures = failuresServed;
    // Set only after the publishing has finished, so that step cannot use up the failures meant
    // for the viewer.
    backend_->SetFaults(knobs);
    const size_t setups = CountRequests("kovra.SetupStream");
    RoomExpressOutcomes<bool> setupFailures;
    api::express::SubscribeToMemberStreamOptionsBuilder builder(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
    // The monitor is where the application would hear of a failed setup. It only records, so any
    // call to it shows up in the count checked at the end.
    builder.WithMonitor(
        [&setupFailures](const RequestStatus& status, const std::shared_ptr<tavrin::common::OptionalAction>&) {
            setupFailures.Record(status, true);
        },
        nullptr, nullptr);
    // The member's stream URI carries no token of its own here.
    builder.WithStreamToken(StreamToken(viewerSession, publisher->GetStreamId()));
    RoomExpressOutcomes<std::shared_ptr<tavrin::express::ExpressSubscriber>> subscribed;
    const auto started = std::chrono::steady_clock::now();
    viewerExpress->SubscribeToMemberStream(
        streams[0], builder.BuildSubscribeToMemberStreamOptions(),
        [&subscribed](const RequestStatus& status,
                      const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                      const std::shared_ptr<tavrin::kovra::Renderer>&) { subscribed.Record(status, subscriber); });
    // The retries alone take 1 + 4 = 5 seconds, so the wait is given an explicit limit of 30
    // seconds.
    const auto outcome = subscribed.Wait(1, std::chrono::seconds(30));
    EXPECT_EQ(outcome.status, RequestStatus::kOk);
    EXPECT_TRUE(outcome.value);
    // Retried after 1 s and then 4 s, without the application hearing of either failure.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(setupFailures.Count(), 0u);
    // Two refused setups and the one that succeeded make three requests.
    EXPECT_EQ(CountRequests("kovra.SetupStream"), setups + 3);
}

// These refusals need no backend and come back on the caller's own thread within the call, unlike
// a refused join, which answers on the callback thread.
TEST_F(RoomExpressBackendTest, MemberStreamsOfOtherKindsAndForeignOptionsAnswer400AtOnce) {
    const auto roomExpress = NewRoomExpress();
    const auto properties =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr)
            ->GetObservablePropertyFactory();
    // Makes a stream object straight from a URI, with no room or member behind it, so a case can
    // hold a URI that no member announced.
    const auto streamOf = [properties](const std::string& uri) {
        return std::make_shared<api::room::Stream>(uri, tavrin::room::StreamType::User,
                                                   tavrin::room::TrackState::TrackEnabled,
                                                   tavrin::room::TrackState::TrackEnabled, properties);
    };
    api::express::SubscribeToMemberStreamOptionsBuilder builder(
        std::make_shared<const media::video::NativeRenderLayerReferenceFactory>());
    const auto ownOptions = builder.BuildSubscribeToMemberStreamOptions();
    struct Case {
        const char* name;
        std::shared_ptr<const tavrin::room::Stream> stream;
        std::shared_ptr<const tavrin::express::SubscribeToMemberStreamOptions> options;
        const char* assertion;
    };
    // In the first case the options are good and the URI scheme is wrong; in the others it is the
    // reverse. The first text also requires the value of streamToken to be masked, so "secret"
    // must appear as "***" in the assertion.
    const std::vector<Case> cases = {
        {"not a kovra stream", streamOf("https://media.example.com/one?streamToken=secret"), ownOptions,
         "Stream [https://media.example.com/one?streamToken=***] is probably not a Kovra stream"},
        {"no options", streamOf("kovra://example.com/one"), nullptr,
         "Subscribe to member stream options are of wrong type"},
        {"foreign options", streamOf("kovra://example.com/one"), std::make_shared<ForeignMemberStreamOptions>(),
         "Subscribe to member stream options are of wrong type"},
    };
    const size_t setups = CountRequests("kovra.SetupStream");
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        const tavrin::test::ExpectedDebugAssertions assertions;
        RoomExpressOutcomes<bool> subscribed;
        // Noted before the call, to be compared with the thread the callback ran on.
        const std::string thread = threading::Thread::GetThreadNameWithId(std::this_thread::get_id());
        roomExpress->SubscribeToMemberStream(
            item.stream, item.options,
            [&subscribed](const RequestStatus& status,
                          const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                          const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
                // Records true only when both pointers are null, so one flag covers the subscriber
                // and the renderer.
                subscribed.Record(status, subscriber == nullptr && renderer == nullptr);
            });
        // Counted before any waiting: the answer must already be there when
        // SubscribeToMemberStream returns.
        ASSERT_EQ(subscribed.Count(), 1u);
        const auto outcome = subscribed.Wait();
        EXPECT_EQ(outcome.status, RequestStatus::kBadRequest);
        EXPECT_TRUE(outcome.value);
        EXPECT_EQ(outcome.thread, thread);
        EXPECT_EQ(assertions.CountContaining(item.assertion), 1u);
    }
    // No case may get as far as asking the backend to set up a stream.
    EXPECT_EQ(CountRequests("kovra.SetupStream"), setups);
}

// The ids show whether a look-up found a room service or made one, since each new one takes the
// next number. Creating the room uses 0 and the three look-ups before the join use 1, 2 and 3.
TEST_F(RoomExpressBackendTest, RoomServicesAreNumberedAndFoundOnlyByTheActiveRoomOfACachedOne) {
    const auto roomExpress = NewRoomExpress();
    const std::string alias = UniqueAlias();
    const RoomPointer room = CreateRoom(roomExpress, alias);
    ASSERT_TRUE(room);
    // Waits for the look-up and returns the room service, whether it was found or newly made; the
    // caller tells the two apart by id or by pointer.
    const auto lookUp = [&roomExpress](const boost::optional<std::string>& roomId,
                                       const boost::optional<std::string>& roomAlias) {
        RoomExpressOutcomes<std::shared_ptr<api::express::ExpressRoomService>> found;
        const auto subscription =
            roomExpress->GetRoomService(roomId, roomAlias)
                ->Subscribe(observable::Subscriber<std::shared_ptr<api::express::ExpressRoomService>, RequestStatus>(
                    [&found](const std::shared_ptr<api::express::ExpressRoomService>& service) {
                        found.Record(RequestStatus::kOk, service);
                    }));
        return found.Wait().value;
    };
    // CreateRoom took id 0; neither id nor alias always makes a new one.
    const auto first = lookUp(boost::none, boost::none);
    const auto second = lookUp(boost::none, boost::none);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetId(), 1u);
    EXPECT_EQ(second->GetId(), 2u);
    // Looked up before any join: not cached, so a second look-up makes another.
    const auto beforeJoin = lookUp(std::string(room->GetRoomId()), boost::none);
    EXPECT_EQ(beforeJoin->GetId(), 3u);

    const auto joined =
        std::dynamic_pointer_cast<api::express::ExpressRoomService>(Join(roomExpress, JoinByAlias(alias)));
    ASSERT_TRUE(joined);
    // One match is enough: the wrong id is outweighed by the right alias, and in the next line the
    // id alone will do. Only when both are wrong does the look-up make another one.
    EXPECT_EQ(lookUp(std::string("another-id"), alias), joined);
    EXPECT_EQ(lookUp(room->GetRoomId(), boost::none), joined);
    EXPECT_NE(lookUp(std::string("another-id"), std::string("another-alias")), joined);

    // Once it has left the room it is no longer found.
    RoomExpressOutcomes<bool> left;
    joined->LeaveRoom([&left](const std::shared_ptr<tavrin::room::RoomService>& service, const RequestStatus& status) {
        left.Record(status, service != nullptr);
    });
    EXPECT_EQ(left.Wait().status, RequestStatus::kOk);
    // The test still holds the room service here, so it is leaving the room, and not destruction,
    // that makes it impossible to find by either name.
    EXPECT_NE(lookUp(room->GetRoomId(), alias), joined);
}

// Destroys the object while the backend still owes it an answer. The pending join must not keep
// the object alive, and its callback must not run.
TEST_F(RoomExpressBackendTest, AJoinPendingWhenTheObjectGoesEndsWithoutCallingBack) {
    auto roomExpress = NewRoomExpress();
    // The fixture keeps a reference to each object it makes. Without clearing them the reset below
    // would not release the last one, and the object would live on.
    roomExpresses_.clear();
    const std::string alias = UniqueAlias();
    ASSERT_TRUE(CreateRoom(roomExpress, alias));
    testbackend::RoomKnobs knobs;
    // The backend leaves join requests unanswered, which holds the join in its pending state. Set
    // after the room was created, as that step needs its answers.
    knobs.silentTypes = {"chat.JoinRoom"};
    backend_->SetRoomKnobs(knobs);
    RoomExpressOutcomes<RoomServicePointer> joined;
    roomExpress->JoinRoom(JoinByAlias(alias), Joined(&joined), tavrin::express::RoomExpress::MembersChangedCallback());
    // The object is let go only once a join request has been counted, so there is something
    // pending to end.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return CountRequests("chat.JoinRoom") > 0; }));
    std::weak_ptr<api::express::RoomExpress> weak = roomExpress;
    roomExpress.reset();
    // Polled, because work still running on another thread may hold the object for a moment after
    // the reset.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
    // Leaves time for a late callback to show itself; without the pause the check for none could
    // pass too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(joined.Count(), 0u);
}

// On the callback thread a refused join answers before JoinRoom returns: nothing is queued behind the caller.
TEST_F(RoomExpressBackendTest, ARefusedJoinFromInsideACallbackAnswersBeforeReturning) {
    const auto roomExpress = NewRoomExpress();
    const tavrin::test::ExpectedDebugAssertions assertions;
    // Stays 0 until JoinRoom has returned and then becomes 1. The join callback copies it into
    // answeredAt, so 0 there means an answer from inside the call, 1 an answer after it, and -1 no
    // answer at all.
    std::atomic<int> step{0};
    std::atomic<int> answeredAt{-1};
    RoomExpressOutcomes<RoomPointer> created;
    roomExpress->CreateRoom(RoomOptions(UniqueAlias()), [&](const RequestStatus& status, const RoomPointer& room) {
        // Nothing is set on the builder, so the join is refused for naming no room and needs no
        // reply from the backend.
        api::express::JoinRoomOptionsBuilder neither;
        roomExpress->JoinRoom(
            neither.BuildJoinRoomOptions(),
            [&](const RequestStatus& joinStatus, const RoomServicePointer& service) {
                EXPECT_EQ(joinStatus, RequestStatus::kBadRequest);
                EXPECT_FALSE(service);
                answeredAt = step.load();
            },
            tavrin::express::RoomExpress::MembersChangedCallback());
        step = 1;
        // Recorded last, so once the wait below ends the nested join has returned and step has
        // been set. The lambda uses the test's locals by reference, which must stay valid until
        // then.
        created.Record(status, room);
    });
    EXPECT_EQ(created.Wait().status, RequestStatus::kOk);
    EXPECT_EQ(answeredAt.load(), 0);
    EXPECT_EQ(assertions.CountContaining("JoinRoom options need to contain either room ID or room alias"), 1u);
}

// A session Express object of the application's own making.
class RoomExpressForeignKovraExpress : public tavrin::express::KovraExpress {
public:
    void GetUserMedia(const tavrin::kovra::UserMediaOptions&, const GetUserMediaCallback&) override {}
    void Publish(const std::shared_ptr<const tavrin::express::PublishOptions>&, const PublishCallback&) override {}
    void Publish(const std::shared_ptr<const tavrin::express::PublishOptions>&,
                 const PublishWithPreviewCallback&) override {}
    void PublishRemote(const std::shared_ptr<const tavrin::express::PublishRemoteOptions>&,
                       const PublishCallback&) override {}
    void Subscribe(const std::shared_ptr<const tavrin::express::SubscribeOptions>&, const SubscribeCallback&) override {
    }
    void WaitForOnline(const WaitForOnlineCallback&) override {}
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableIsOnlineStatus() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableSessionId() const override { return nullptr; }
    // Returns a reference, so there has to be a member behind it and not a temporary; the pointer
    // itself is never set and stays null.
    const std::shared_ptr<tavrin::kovra::Kovra>& GetKovra() const override { return kovra_; }

private:
    std::shared_ptr<tavrin::kovra::Kovra> kovra_;
};

// Walks through the factory's conditions in order: no admin client, then everything in place, then
// a session object of a foreign class.
TEST_F(RoomExpressBackendTest, TheFactoryNeedsTheContextsAdminClientAndTheSdksOwnSessionExpressObject) {
    // The result is not needed. The call is made because it leaves a session Express object in the
    // fixture's list, which the next line picks up.
    NewRoomExpress();
    const auto express = expresses_.back();
    const auto context =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    // The first attempt only means something while the context has no admin client, so the test
    // stops here if one is already set up.
    ASSERT_FALSE(context->GetAdminApi());
    try {
        tavrin::express::RoomExpressFactory::CreateRoomExpress(nullptr, express);
        // Reached only when nothing was thrown. An exception of another type passes the handler by
        // and is reported by the test framework.
        ADD_FAILURE() << "created without an admin client";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("AdminApi must be setup before calling CreateRoomExpress"),
                  std::string::npos)
            << e.what();
    }
    // Stays in the context from here on, so the last attempt can no longer fail for want of an
    // admin client and has to fail for the type.
    ASSERT_TRUE(context->TrySetupAdminApi(system::Uri(backend_->GetBaseUri()), boost::none, boost::none, boost::none,
                                          {}, boost::none, boost::none, true));
    // The options are not read on this form: an empty pointer will do.
    std::shared_ptr<tavrin::express::RoomExpress> created =
        tavrin::express::RoomExpressFactory::CreateRoomExpress(nullptr, express);
    ASSERT_TRUE(created);
    // The room object must work over the given session object itself and not over one of its own.
    EXPECT_EQ(created->GetKovraExpress(), express);
    created.reset();
    try {
        tavrin::express::RoomExpressFactory::CreateRoomExpress(nullptr,
                                                               std::make_shared<RoomExpressForeignKovraExpress>());
        ADD_FAILURE() << "created over a foreign session Express object";
    } catch (const system::TavrinException& e) {
        // The expected text ends at the bracket, so the type name printed after it is left out of
        // the comparison.
        EXPECT_NE(std::string(e.what()).find("KovraExpress is of unexpected type ["), std::string::npos) << e.what();
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
