/*
 * Exercises a room service end to end against a test backend whose behaviour is switched through
 * knobs. A test takes services from the fixture, sends requests with callbacks handed out by a
 * recorder, and waits for the nth recorded answer or for a change in the observables. Time runs on
 * two hand-moved clocks: roomTimers_ drives the service's time-outs and polls, timers_ the
 * session's reconnection. Request counts are cumulative, so a baseline is read before the step
 * under test. The fixture also holds a reference to the services it builds, which has to go before
 * a test can see one destroyed.
 */
#include "../Kovra/Session/SessionFixture.h"

#include "Api/Protocol/ProtocolRegistry.h"
#include "Api/Room/Member.h"
#include "Api/Room/Room.h"
#include "Api/Room/RoomOptions.h"
#include "Api/Room/RoomParticipantInfoObservableFactory.h"
#include "Api/Room/RoomService.h"
#include "Api/SdkContext.h"

#include "Sdk/Room/RoomServiceFactory.h"

#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Peer/CommonObjectFactory.h"

#include "RoomKnobs.h"

#include <boost/none.hpp>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

namespace {

using tavrin::common::RequestStatus;
using tavrin::room::MemberRole;
using tavrin::room::RoomType;
using RoomService = api::room::RoomService;

// What room callbacks received, in order.
class RoomAnswers {
public:
    // One callback as it arrived. The message is filled by commit callbacks and the room by room
    // callbacks; the other kinds leave them empty and null.
    struct Answer {
        RequestStatus status;
        std::string message;
        std::shared_ptr<tavrin::room::Room> room;
        std::string thread;
    };

    // The callbacks capture this recorder by raw pointer, so it has to outlive the requests it is
    // handed to. One recorder can serve several requests; its answers are then numbered by
    // arrival, not by request.
    tavrin::room::RoomService::JoinRoomCallback Room() {
        return [this](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus& status,
                      const std::shared_ptr<tavrin::room::Room>& room) { Record(status, "", room); };
    }
    tavrin::room::RoomService::LeaveRoomCallback Status() {
        return [this](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus& status) {
            Record(status, "", nullptr);
        };
    }
    tavrin::room::Member::CommitCallback Commit() {
        return [this](const RequestStatus& status, const std::string& message) { Record(status, message, nullptr); };
    }

    // Counts from 1 and removes nothing, so Wait(2) means the second answer since the recorder was
    // made or cleared. A missing answer marks the test as failed without stopping it and yields
    // kNotReady with a null room, which keeps the index in range.
    Answer Wait(size_t n = 1) {
        // Count locks the mutex itself and std::mutex is not recursive, so the waiting has to be
        // over before the lock below is taken.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return Count() >= n; })) << "no answer " << n;
        std::lock_guard<std::mutex> lock(mutex_);
        return answers_.size() >= n ? answers_[n - 1] : Answer{RequestStatus::kNotReady, "", nullptr, ""};
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return answers_.size();
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.clear();
    }

private:
    void Record(RequestStatus status, const std::string& message, std::shared_ptr<tavrin::room::Room> room) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Record runs inside the callback, so the current thread is the one that delivered the
        // answer. Asked for later, from Wait, it would be the test's thread.
        answers_.push_back(Answer{status, message, std::move(room),
                                  threading::Thread::GetThreadNameWithId(std::this_thread::get_id())});
    }

    // Callbacks write from service threads while the test reads; mutable lets the const Count lock
    // it.
    mutable std::mutex mutex_;
    std::vector<Answer> answers_;
};

// Builds room services over started sessions and keeps them until the end of the test. The helpers
// report failures with EXPECT, which does not stop the test, so a test that goes on to use a
// returned room asserts the pointer first.
class RoomServiceTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The default knobs are set at both ends of a test, so silence or forced failures chosen
        // by one test do not reach the next.
        backend_->SetRoomKnobs(testbackend::RoomKnobs());
    }

    void TearDown() override {
        // Test locals are gone by now, so this normally drops the last references. It comes before
        // the base teardown because a service that is still in a room sends a leave while it is
        // destroyed and needs its session and backend for that.
        services_.clear();
        backend_->SetRoomKnobs(testbackend::RoomKnobs());
        SessionFixture::TearDown();
    }

    // A room service of a started session whose time-outs and polls run on roomTimers_.
    std::shared_ptr<RoomService> NewRoomService(std::string* sessionId = nullptr) {
        std::string id;
        const auto session = StartedSession(&id);
        if (sessionId != nullptr) {
            *sessionId = id;
        }
        const auto context =
            api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
        // The lookup result is dereferenced unchecked: the session must already have its protocol
        // in the registry of this same context.
        return NewRoomService(*context->GetProtocolRegistry()->TryGetProtocol(*session), id);
    }

    // Another room service over the same protocol client.
    std::shared_ptr<RoomService> NewRoomService(const std::shared_ptr<api::protocol::IProtocol>& protocol,
                                                const std::string& id) {
        const auto context =
            api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
        const auto& dispatchers = context->GetDispatcherFactory();
        // The queue takes 10 waiting items, and with the Fail policy a further one is refused
        // instead of blocking the caller. The full-queue test derives its numbers from this 10,
        // and the thread test looks for this name in the answering thread's name.
        const auto dispatcher = dispatchers->CreateWaitableDispatcher(
            dispatchers->EnsureThreadSafety(dispatchers->CreateProducerConsumerBasedDispatcher(
                10, "RoomService:" + id, threading::ProducerConsumerOverflowPolicy::Fail, false)));
        auto services = RoomService::Services::ForContext(context);
        // Replaced before the service is created, so that its time-outs wait for AdvanceBy. The
        // time provider stays the context's own and does not move with this clock.
        services.timerFactory = roomTimers_;
        const auto logger = std::make_shared<logging::Logger>("", boost::none, false);
        // Gets the same manual timers as the service, so one AdvanceBy moves both the size polls
        // and the request time-outs.
        const auto participantInfo = std::make_shared<api::room::RoomParticipantInfoObservableFactory>(
            protocol, roomTimers_, services.timeProvider, context->GetObservableFactory(),
            context->GetDisposableFactory(), dispatchers, logger);
        auto service = RoomService::CreateRoomService(protocol, dispatcher, participantInfo, context, services, logger);
        // This extra reference keeps the service alive even when a test drops its own. Tests about
        // destruction clear services_ first.
        services_.push_back(service);
        return service;
    }

    // The process id separates parallel runs, the counter separates calls within one process, and
    // the time separates runs that get the same process id again. In process 4711 the first two
    // aliases begin with room-4711-0- and room-4711-1-.
    static std::string UniqueAlias() {
        static std::atomic<int> next{0};
        return "room-" + std::to_string(getpid()) + "-" + std::to_string(next++) + "-" +
               std::to_string(NowMilliseconds());
    }

    // The fixed name "Name" is what the reload test expects to get back, so changing it here
    // changes that test too.
    static std::shared_ptr<const tavrin::room::RoomOptions> Options(const std::string& alias) {
        return std::make_shared<api::room::RoomOptions>(std::string("Name"), alias, boost::none,
                                                        RoomType::MultiPartyChat, boost::none);
    }

    // Creates a room and joins it; the active room.
    std::shared_ptr<tavrin::room::Room> CreateAndJoin(const std::shared_ptr<RoomService>& service,
                                                      const std::string& alias) {
        RoomAnswers created;
        // Creating leaves the service outside the room, hence a second request; the alias is what
        // connects the two.
        service->CreateRoom(Options(alias), created.Room());
        EXPECT_EQ(created.Wait().status, RequestStatus::kOk);
        return Join(service, alias);
    }

    std::shared_ptr<tavrin::room::Room> Join(const std::shared_ptr<RoomService>& service, const std::string& alias) {
        RoomAnswers joined;
        // The empty first argument is the room id: the room is looked up by alias. The GetRoomInfo
        // calls further down do the reverse, with an id and an empty alias.
        service->JoinRoom("", alias, joined.Room());
        const auto answer = joined.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        return answer.room;
    }

    // Sets the member's screen name and commits it.
    static void Rename(const std::shared_ptr<tavrin::room::Member>& member, const std::string& name,
                       RoomAnswers* answers) {
        // SetValue changes just the local member; the commit is what may send it on. For an
        // audience member or outside a room the commit ends locally, so tests that need a request
        // set a higher role first.
        member->GetObservableScreenName()->SetValue(name);
        member->CommitChanges(answers->Commit());
    }

    // Gives null when the room has no such member, which lets tests poll for arrival and departure
    // alike. The room itself must not be null. The returned pointer keeps the member object alive
    // even after it has left the list.
    static std::shared_ptr<tavrin::room::Member> Find(const std::shared_ptr<tavrin::room::Room>& room,
                                                      const std::string& sessionId) {
        for (const auto& member : room->GetObservableMembers()->GetValue()) {
            if (member->GetSessionId() == sessionId) {
                return member;
            }
        }
        return nullptr;
    }

    // One clock for all services of a test: advancing it moves the timers of both when a test has
    // two. It stands still unless a test moves it.
    const std::shared_ptr<tavrin::test::ManualTimerFactory> roomTimers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    std::vector<std::shared_ptr<RoomService>> services_;
};

TEST_F(RoomServiceTest, StartsWithTwoSelfMembersAndNoActiveRoom) {
    std::string sessionId;
    const auto service = NewRoomService(&sessionId);
    const auto self = service->GetSelf();
    const auto reconciled = service->GetReconciledSelf();
    // Self takes local edits, while the reconciled self holds the state confirmed by the backend.
    // They have to be separate objects, or an edit would overwrite the state a reload goes back
    // to.
    EXPECT_NE(self.get(), reconciled.get());
    for (const auto& member : {self, reconciled}) {
        EXPECT_EQ(member->GetSessionId(), sessionId);
        EXPECT_EQ(member->GetObservableScreenName()->GetValue(), "Member");
        EXPECT_EQ(member->GetObservableRole()->GetValue(), MemberRole::Audience);
        EXPECT_TRUE(member->GetObservableStreams()->GetValue().empty());
    }
    EXPECT_EQ(service->GetSelf().get(), self.get());
    // The observable starts with an explicit null instead of no value, so the active room can be
    // read before the first join.
    EXPECT_TRUE(service->GetObservableActiveRoom()->HasValue());
    EXPECT_EQ(service->GetObservableActiveRoom()->GetValue(), nullptr);

    // The factory throws for a session that comes straight from NewSession; the helper above goes
    // through StartedSession instead.
    EXPECT_THROW(tavrin::room::RoomServiceFactory::CreateRoomService(NewSession()), system::TavrinException);
}

TEST_F(RoomServiceTest, RequestsAnswerOnTheServiceThreadAndJoinMakesTheRoomActive) {
    std::string sessionId;
    const auto service = NewRoomService(&sessionId);
    const std::string alias = UniqueAlias();

    RoomAnswers created;
    service->CreateRoom(Options(alias), created.Room());
    const auto createdAnswer = created.Wait();
    ASSERT_EQ(createdAnswer.status, RequestStatus::kOk);
    ASSERT_TRUE(createdAnswer.room);
    // Not even the creator is listed, since membership begins with the join.
    EXPECT_TRUE(createdAnswer.room->GetObservableMembers()->GetValue().empty());
    EXPECT_NE(createdAnswer.thread.find("RoomService:" + sessionId), std::string::npos) << createdAnswer.thread;
    EXPECT_EQ(service->GetObservableActiveRoom()->GetValue(), nullptr) << "creating does not join";

    const auto room = Join(service, alias);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->GetRoomId(), createdAnswer.room->GetRoomId());
    EXPECT_EQ(service->GetObservableActiveRoom()->GetValue().get(), room.get());
    // The room lists the service's own self object, not a copy, so edits made through GetSelf show
    // in the room's member list at once.
    EXPECT_EQ(Find(room, sessionId).get(), service->GetSelf().get());

    // Joining the active room again keeps the same objects.
    EXPECT_EQ(Join(service, alias).get(), room.get());

    RoomAnswers info;
    service->GetRoomInfo(room->GetRoomId(), "", info.Room());
    const auto infoAnswer = info.Wait();
    EXPECT_EQ(infoAnswer.status, RequestStatus::kOk);
    ASSERT_TRUE(infoAnswer.room);
    // Room info comes back as a separate object and leaves the active room untouched.
    EXPECT_NE(infoAnswer.room.get(), room.get());

    RoomAnswers left;
    service->LeaveRoom(left.Status());
    EXPECT_EQ(left.Wait().status, RequestStatus::kOk);
    EXPECT_EQ(service->GetObservableActiveRoom()->GetValue(), nullptr);
    // Leaving without a room counts as success, so a repeated leave does no harm, while destroying
    // without a room fails. The same recorder is used on, which makes these answers number 2 and
    // 3.
    service->LeaveRoom(left.Status());
    EXPECT_EQ(left.Wait(2).status, RequestStatus::kOk);
    service->DestroyRoom(left.Status());
    EXPECT_EQ(left.Wait(3).status, RequestStatus::kFailed);
}

TEST_F(RoomServiceTest, BadRequestsAndBrokenAnswersAreAnswered) {
    tavrin::test::ExpectedDebugAssertions expected;
    const auto service = NewRoomService();
    RoomAnswers answers;
    // Null options, an empty name and a missing room type are three separate ways to a bad
    // request, and each is answered through the callback instead of by an exception.
    service->CreateRoom(nullptr, answers.Room());
    service->CreateRoom(std::make_shared<api::room::RoomOptions>(std::string(""), boost::none, boost::none,
                                                                 RoomType::Channel, boost::none),
                        answers.Room());
    service->CreateRoom(std::make_shared<api::room::RoomOptions>(std::string("Name"), boost::none, boost::none,
                                                                 boost::none, boost::none),
                        answers.Room());
    ASSERT_EQ(answers.Count(), 3u) << "answered before CreateRoom returns";
    for (size_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(answers.Wait(i).status, RequestStatus::kBadRequest);
    }
    // Without a callback there is no way to report an error, so this one is thrown.
    EXPECT_THROW(service->LeaveRoom(nullptr), system::TavrinException);

    const std::string alias = UniqueAlias();
    RoomAnswers created;
    service->CreateRoom(Options(alias), created.Room());
    ASSERT_EQ(created.Wait().status, RequestStatus::kOk);
    // Set after the room exists, so that the create succeeds and just the join gets the incomplete
    // answer.
    testbackend::RoomKnobs knobs;
    knobs.joinWithoutSelf = true;
    backend_->SetRoomKnobs(knobs);
    RoomAnswers joined;
    service->JoinRoom("", alias, joined.Room());
    EXPECT_EQ(joined.Wait().status, RequestStatus::kFailed) << "a join without self entry fails, not never";
    EXPECT_EQ(service->GetObservableActiveRoom()->GetValue(), nullptr);
    EXPECT_EQ(expected.CountContaining("Join room response does not contain self member model data"), 1u);
}

TEST_F(RoomServiceTest, TwoServicesInOneRoomFollowEachOthersMembers) {
    // Each service has its own session, so the room sees two different members.
    std::string firstId;
    std::string secondId;
    const auto first = NewRoomService(&firstId);
    const auto second = NewRoomService(&secondId);
    const std::string alias = UniqueAlias();
    const auto firstRoom = CreateAndJoin(first, alias);
    ASSERT_TRUE(firstRoom);
    const auto secondRoom = Join(second, alias);
    ASSERT_TRUE(secondRoom);

    // The second member reaches the first service as a backend event some time after the join was
    // answered, so it is waited for. The joining side has its list with the answer and is checked
    // directly.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return Find(firstRoom, secondId) != nullptr; }));
    EXPECT_TRUE(Find(secondRoom, firstId));

    // The second joins the stage: its new name and role reach the first.
    RoomAnswers committed;
    // The role goes into the same commit as the name. With the member still in the audience, the
    // new name would stay local and not reach the first service.
    second->GetSelf()->GetObservableRole()->SetValue(MemberRole::Participant);
    Rename(second->GetSelf(), "Second", &committed);
    EXPECT_EQ(committed.Wait().status, RequestStatus::kOk);
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] { return Find(firstRoom, secondId)->GetObservableScreenName()->GetValue() == "Second"; }));
    // Name and role travel in one update, so once the name has arrived the role needs no wait of
    // its own.
    EXPECT_EQ(Find(firstRoom, secondId)->GetObservableRole()->GetValue(), MemberRole::Participant);
    // The commit's answer does not promise that the reconciled self has caught up, so this is a
    // separate wait.
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] { return second->GetReconciledSelf()->GetObservableScreenName()->GetValue() == "Second"; }));

    RoomAnswers left;
    second->LeaveRoom(left.Status());
    EXPECT_EQ(left.Wait().status, RequestStatus::kOk);
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return Find(firstRoom, secondId) == nullptr; }));
}

TEST_F(RoomServiceTest, MemberUpdatesQueueTimeOutAfterEightSecondsAndRetryAConflictOnce) {
    std::string sessionId;
    const auto service = NewRoomService(&sessionId);
    ASSERT_TRUE(CreateAndJoin(service, UniqueAlias()));
    // Audience updates end without a request, so the member has to become a participant before
    // queueing, time-outs and conflicts can be seen at the backend.
    service->GetSelf()->GetObservableRole()->SetValue(MemberRole::Participant);
    RoomAnswers staged;
    service->GetSelf()->CommitChanges(staged.Commit());
    ASSERT_EQ(staged.Wait().status, RequestStatus::kOk);

    // A silent backend: the first update times out after 8 s on the service's clock, the second waits.
    testbackend::RoomKnobs silent;
    // The silence covers this session and this request type alone. A silent request is still
    // counted, which is how the test sees that it went out.
    silent.sessionId = sessionId;
    silent.silentTypes = {"chat.UpdateMember"};
    backend_->SetRoomKnobs(silent);
    const size_t before = CountRequests("chat.UpdateMember");
    RoomAnswers answers;
    Rename(service->GetSelf(), "One", &answers);
    Rename(service->GetSelf(), "Two", &answers);
    // Exactly one more request although two commits were made: the second is held back until the
    // first has ended.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return CountRequests("chat.UpdateMember") == before + 1; }));
    // 7999 ms leaves the first update 1 ms short of its 8000 ms limit, so there must be no answer
    // yet.
    roomTimers_->AdvanceBy(std::chrono::milliseconds(7999));
    EXPECT_EQ(answers.Count(), 0u);
    // The silence is lifted before the last millisecond passes. The time-out releases the queued
    // update at once, and that one needs a backend that answers.
    backend_->SetRoomKnobs(testbackend::RoomKnobs());
    roomTimers_->AdvanceBy(std::chrono::milliseconds(1));
    const auto timedOut = answers.Wait(1);
    EXPECT_EQ(timedOut.status, RequestStatus::kTimeout);
    EXPECT_EQ(timedOut.message, "client-timeout");
    EXPECT_EQ(answers.Wait(2).status, RequestStatus::kOk) << "the queued update goes once the first ends";
    // The backend applied the silent update; the queued one conflicts once and goes again with the backend's
    // time when the backend's stored time came out newer than its own (the two are taken apart in time).
    const size_t sent = CountRequests("chat.UpdateMember");
    // The silent update and the queued one make before + 2; a conflict retry of the queued one
    // makes before + 3.
    EXPECT_TRUE(sent == before + 2 || sent == before + 3) << sent - before;

    // One conflict is retried with the backend's time; two are not.
    struct Case {
        int conflicts;
        RequestStatus outcome;
        size_t requests;
    };
    // With one conflict the first attempt is refused and the second accepted: 2 requests, kOk.
    // With two, both attempts are refused and no third follows: again 2 requests, but kConflict.
    for (const Case& c : {Case{1, RequestStatus::kOk, 2}, Case{2, RequestStatus::kConflict, 2}}) {
        SCOPED_TRACE(c.conflicts);
        testbackend::RoomKnobs knobs;
        knobs.sessionId = sessionId;
        knobs.conflicts = c.conflicts;
        // Set anew in each round, so a round starts with its full number of conflicts.
        backend_->SetRoomKnobs(knobs);
        const size_t sent = CountRequests("chat.UpdateMember");
        RoomAnswers conflicted;
        Rename(service->GetSelf(), "Conflict" + std::to_string(c.conflicts), &conflicted);
        EXPECT_EQ(conflicted.Wait().status, c.outcome);
        EXPECT_EQ(CountRequests("chat.UpdateMember"), sent + c.requests);
    }
}

TEST_F(RoomServiceTest, AudienceAndRoomlessUpdatesEndLocallyAndOthersAreRefused) {
    const auto service = NewRoomService();
    const size_t before = CountRequests("chat.UpdateMember");
    RoomAnswers answers;
    // Outside a room there is nobody to tell, so the commit succeeds locally. The name is kept and
    // goes out with the join below.
    Rename(service->GetSelf(), "Nowhere", &answers);
    EXPECT_EQ(answers.Wait().status, RequestStatus::kOk);
    ASSERT_TRUE(CreateAndJoin(service, UniqueAlias()));
    Rename(service->GetSelf(), "Audience", &answers);
    EXPECT_EQ(answers.Wait(2).status, RequestStatus::kOk);
    EXPECT_EQ(CountRequests("chat.UpdateMember"), before) << "an audience member's name stays local";

    // Built with a foreign session id but tied to this service, so its commit reaches the service
    // and is turned away because the id is not self's. The weak reference means the member does
    // not keep the service alive.
    const auto other = api::room::Member::CreateMember(
        api::protocol::MemberData{"someone-else"}, std::weak_ptr<RoomService>(service),
        std::make_shared<const api::common::ObservablePropertyFactory>(
            api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr)
                ->GetObservableFactory()));
    other->CommitChanges(answers.Commit());
    const auto refused = answers.Wait(3);
    EXPECT_EQ(refused.status, RequestStatus::kUnauthorized);
    EXPECT_EQ(refused.message, "Not self member");

    // A revert brings back what the backend confirmed: the name sent with the join.
    service->GetSelf()->GetObservableScreenName()->SetValue("Local only");
    service->GetSelf()->Reload();
    // Neither "Local only" nor the earlier "Audience" comes back: the second was committed, but as
    // an audience member's name it did not reach the backend, so "Nowhere" is still the last
    // confirmed one.
    EXPECT_EQ(service->GetSelf()->GetObservableScreenName()->GetValue(), "Nowhere");
}

TEST_F(RoomServiceTest, RoomEndsAndRoomUpdatesFollowTheBackend) {
    const auto first = NewRoomService();
    const auto second = NewRoomService();
    const std::string alias = UniqueAlias();
    const auto room = CreateAndJoin(first, alias);
    ASSERT_TRUE(room);
    const auto secondRoom = Join(second, alias);
    ASSERT_TRUE(secondRoom);

    room->GetObservableDescription()->SetValue("New description");
    RoomAnswers committed;
    room->CommitChanges(committed.Commit());
    EXPECT_EQ(committed.Wait().status, RequestStatus::kOk);
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] { return secondRoom->GetObservableDescription()->GetValue() == "New description"; }));

    RoomAnswers destroyed;
    // Takes no room id and acts on the active room. The second service sent no request of its own;
    // its active room becomes null through the backend's event.
    first->DestroyRoom(destroyed.Status());
    EXPECT_EQ(destroyed.Wait().status, RequestStatus::kOk);
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return second->GetObservableActiveRoom()->GetValue() == nullptr; }));
}

TEST_F(RoomServiceTest, EstimatedSizeIsPolledWhileObserved) {
    const auto service = NewRoomService();
    const auto room = CreateAndJoin(service, UniqueAlias());
    ASSERT_TRUE(room);
    std::mutex mutex;
    std::vector<unsigned long> sizes;
    // Read before subscribing, because the subscription is what starts the polling.
    const size_t before = CountRequests("chat.GetRoomParticipantInfo");
    // The callback runs on another thread and refers to the local mutex and vector, so the
    // subscription has to end before they do.
    auto subscription = room->GetObservableEstimatedSize()->Subscribe(
        [&](const tavrin::common::ObservableChange<unsigned long>& change) {
            std::lock_guard<std::mutex> lock(mutex);
            sizes.push_back(change.value);
        });
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !sizes.empty();
    }));
    EXPECT_EQ(sizes[0], 1u) << "the audience member itself";
    // A room of one is polled every second: once the next poll is armed (after the request's time-out timer),
    // the clock moves.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        // The newest timer is the last in the list and first is its interval. Seeing 1000 ms there
        // means the first answer was handled and the next poll is set up.
        const auto timers = roomTimers_->GetCreatedTimers();
        return !timers.empty() && timers.back().first == std::chrono::milliseconds(1000);
    }));
    roomTimers_->AdvanceBy(std::chrono::milliseconds(999));
    EXPECT_EQ(CountRequests("chat.GetRoomParticipantInfo"), before + 1);
    // The timer may be started a little after it was made, with the clock already moved: the clock moves on
    // until the next poll goes out.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] {
        // Checked before the clock moves, so it stops as soon as the poll is out. A timer started
        // at 0 is due at 1000 and fires on the first step, from 999 to 1099; one started at 999 is
        // due at 1999 and takes ten steps.
        if (CountRequests("chat.GetRoomParticipantInfo") >= before + 2) {
            return true;
        }
        roomTimers_->AdvanceBy(std::chrono::milliseconds(100));
        return false;
    }));
    subscription.reset();
}

TEST_F(RoomServiceTest, LogsNoStreamToken) {
    // Installed before the services exist, so that it sees the log of the whole exchange.
    tavrin::test::CapturingLogSink log;
    std::string secondId;
    const auto first = NewRoomService();
    const auto second = NewRoomService(&secondId);
    const std::string alias = UniqueAlias();
    ASSERT_TRUE(CreateAndJoin(first, alias));
    ASSERT_TRUE(Join(second, alias));
    const auto stream = second->CreateStream("kovra://example.com/stream?streamToken=DIGEST:SECRETVALUE",
                                             tavrin::room::StreamType::User, tavrin::room::TrackState::TrackEnabled,
                                             tavrin::room::TrackState::TrackEnabled);
    second->GetSelf()->GetObservableRole()->SetValue(MemberRole::Presenter);
    second->GetSelf()->GetObservableStreams()->SetValue({stream});
    RoomAnswers committed;
    second->GetSelf()->CommitChanges(committed.Commit());
    EXPECT_EQ(committed.Wait().status, RequestStatus::kOk);
    const auto firstRoom = first->GetObservableActiveRoom()->GetValue();
    // Waiting until the first service has the stream brings the receiving side's log lines into
    // the check as well as the sender's.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] {
        const auto member = Find(firstRoom, secondId);
        return member && !member->GetObservableStreams()->GetValue().empty();
    }));
    // Shows that the address was logged at all, in masked form. Without it, the loop below would
    // also pass on a log that does not mention the stream.
    EXPECT_TRUE(log.Contains("streamToken=***"));
    for (const auto& line : log.Lines()) {
        EXPECT_EQ(line.message.find("SECRETVALUE"), std::string::npos) << line.message;
    }
}

TEST_F(RoomServiceTest, RejoinsItsRoomWhenTheConnectionComesBack) {
    std::string sessionId;
    const auto service = NewRoomService(&sessionId);
    const auto room = CreateAndJoin(service, UniqueAlias());
    ASSERT_TRUE(room);
    std::atomic<int> rejoined{0};
    const auto registration = service->GetRoomReJoinedEventHandler()->AddListener(
        [&rejoined] {
            ++rejoined;
            return true;
        },
        "test");
    // Read after the first join, so the one extra request counted below is the rejoin.
    const size_t joins = CountRequests("chat.JoinRoom");
    ASSERT_TRUE(backend_->DropConnection(sessionId));
    // The session's reconnection runs on its own clock.
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            // Each pass of the wait moves the session's clock by half a second, which lets the
            // reconnection's delays run out; the 30 seconds below limit the whole wait.
            timers_->AdvanceBy(std::chrono::milliseconds(500));
            return rejoined.load() == 1;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(CountRequests("chat.JoinRoom"), joins + 1);
    EXPECT_EQ(service->GetObservableActiveRoom()->GetValue().get(), room.get()) << "the same room stays active";
    // Compared with the protocol's current id, not with the one from the start, since the
    // reconnected session can have a new id and self has to follow it.
    EXPECT_EQ(service->GetSelf()->GetSessionId(), service->GetProtocol()->GetSessionId());
}

TEST_F(RoomServiceTest, AFullServiceQueueAnswersRequestsWithCapacity) {
    const auto service = NewRoomService();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    RoomAnswers blocked;
    // The callback holds the service thread until the test lets it go.
    service->LeaveRoom([&blocked, released](const std::shared_ptr<tavrin::room::RoomService>&, const RequestStatus& s) {
        // While this waits, the service thread takes nothing further from its queue. The shared
        // future is captured by value, so the callback has its own copy.
        released.wait();
        // Records by making a callback and calling it on the spot; the recorder ignores the
        // service argument, so null will do.
        blocked.Status()(nullptr, s);
    });
    RoomAnswers answers;
    // If the thread already holds the blocking callback, 10 of the 12 fit the queue and 2 are
    // refused. If that callback is still queued itself, 9 fit and 3 are refused.
    for (int i = 0; i < 12; ++i) {
        service->LeaveRoom(answers.Status());
    }
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return answers.Count() >= 1; }));
    // The first answer has to be a refusal: accepted requests wait behind the blocked thread,
    // while a refusal does not need that thread.
    EXPECT_EQ(answers.Wait(1).status, RequestStatus::kCapacity);
    release.set_value();
    EXPECT_EQ(blocked.Wait().status, RequestStatus::kOk);
    // Accepted or refused, each of the 12 requests gets an answer.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return answers.Count() == 12; }));
    size_t refused = 0;
    for (size_t i = 1; i <= 12; ++i) {
        refused += answers.Wait(i).status == RequestStatus::kCapacity ? 1 : 0;
    }
    EXPECT_GE(refused, 2u);
    EXPECT_LE(refused, 3u);
}

TEST_F(RoomServiceTest, AThrowingCommitCallbackLetsTheNextUpdateRun) {
    const auto service = NewRoomService();
    RoomAnswers answers;
    // Updates run one after another, so a callback that throws must not leave its update marked as
    // running; the commit below would then wait forever.
    service->GetSelf()->CommitChanges(
        [](const RequestStatus&, const std::string&) { throw std::runtime_error("boom"); });
    service->GetSelf()->CommitChanges(answers.Commit());
    EXPECT_EQ(answers.Wait().status, RequestStatus::kOk);
}

TEST_F(RoomServiceTest, DestroyedOnTheProtocolThreadItLeavesWithoutWaiting) {
    auto service = NewRoomService();
    const auto room = CreateAndJoin(service, UniqueAlias());
    ASSERT_TRUE(room);
    // Shares the protocol client with the first service, so its answers arrive on the same
    // delivering thread. It has to exist before that thread is put to the test.
    const auto other = NewRoomService(service->GetProtocol(), "other");
    // Drops the fixture's references to both services; the local pointers keep them alive from
    // here.
    services_.clear();
    const size_t leaves = CountRequests("chat.LeaveRoom");
    std::atomic<bool> answered{false};
    const auto weak = std::weak_ptr<RoomService>(service);
    // The room update's answer runs on the thread that delivers the protocol client's answers; the last
    // outside reference to the service goes there, and the service with the handler's own.
    room->CommitChanges([&service, &answered](const RequestStatus&, const std::string&) {
        // The capture is by reference, so this empties the test's own pointer. The flag is set
        // after it, which means a true flag also shows that the release came back.
        service.reset();
        answered = true;
    });
    // The flag alone is not enough: the handler can still hold its reference for a moment after
    // the callback, and the weak pointer shows when the service is really gone.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return answered.load() && weak.expired(); }));
    // Not waiting for the answer does not mean skipping the request: the leave still goes out,
    // once.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return CountRequests("chat.LeaveRoom") == leaves + 1; }));
    // The delivering thread is free again: another service's answer on it comes well within 8 s.
    RoomAnswers info;
    other->GetRoomInfo(room->GetRoomId(), "", info.Room());
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return info.Count() == 1; }, std::chrono::seconds(4)));
}

TEST_F(RoomServiceTest, ReloadPutsBackTheReconciledRoomAndIgnoresARoomNoLongerActive) {
    const auto service = NewRoomService();
    const auto room = CreateAndJoin(service, UniqueAlias());
    ASSERT_TRUE(room);
    room->GetObservableName()->SetValue("Uncommitted name");
    room->GetObservableDescription()->SetValue("Uncommitted description");
    room->Reload();
    EXPECT_EQ(room->GetObservableName()->GetValue(), "Name");
    EXPECT_EQ(room->GetObservableDescription()->GetValue(), "");

    // A committed change is what a reload goes back to, once the backend's room event has reported it.
    room->GetObservableDescription()->SetValue("Committed");
    RoomAnswers committed;
    room->CommitChanges(committed.Commit());
    ASSERT_EQ(committed.Wait().status, RequestStatus::kOk);
    // The backend's event can come after the commit's answer. Until it does, a reload brings back
    // the old empty description, so each round makes a new local edit and reloads until
    // "Committed" appears.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] {
        room->GetObservableDescription()->SetValue("Uncommitted again");
        room->Reload();
        return room->GetObservableDescription()->GetValue() == "Committed";
    }));

    // Another room is active now: the old one is left as it is.
    const auto other = CreateAndJoin(service, UniqueAlias());
    ASSERT_TRUE(other);
    room->GetObservableName()->SetValue("Stale");
    room->Reload();
    // Both rooms were created as "Name", so a reload that took the active room's state would have
    // turned "Stale" back into it.
    EXPECT_EQ(room->GetObservableName()->GetValue(), "Stale");
    EXPECT_EQ(other->GetObservableName()->GetValue(), "Name");

    // Out of every room: nothing to reload from.
    RoomAnswers left;
    service->LeaveRoom(left.Status());
    ASSERT_EQ(left.Wait().status, RequestStatus::kOk);
    other->GetObservableName()->SetValue("Roomless");
    other->Reload();
    EXPECT_EQ(other->GetObservableName()->GetValue(), "Roomless");
}

TEST_F(RoomServiceTest, AFailedRejoinSendsALeave) {
    std::string sessionId;
    const auto service = NewRoomService(&sessionId);
    const auto room = CreateAndJoin(service, UniqueAlias());
    ASSERT_TRUE(room);
    testbackend::RoomKnobs knobs;
    // Set after the first join succeeded, so it is the join sent on reconnection that fails.
    knobs.statusWord = "failed";
    knobs.statusType = "chat.JoinRoom";
    backend_->SetRoomKnobs(knobs);
    tavrin::test::CapturingLogSink log;
    const size_t leaves = CountRequests("chat.LeaveRoom");
    ASSERT_TRUE(backend_->DropConnection(sessionId));
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            timers_->AdvanceBy(std::chrono::milliseconds(500));
            // The leave is the visible sign that the rejoin was given up, so the clock is moved
            // until it shows up.
            return CountRequests("chat.LeaveRoom") == leaves + 1;
        },
        std::chrono::seconds(30)));
    EXPECT_TRUE(log.Contains("Failed to re-join room [" + room->GetRoomId() + "] with status [failed]"));
    // The backend dropped the old session from the room, so the leave fails and the room stays active.
    EXPECT_TRUE(
        tavrin::test::WaitUntil([&] { return log.Contains("Failed to leave room with ID [" + room->GetRoomId()); }));
    EXPECT_EQ(service->GetObservableActiveRoom()->GetValue().get(), room.get());
}

TEST_F(RoomServiceTest, DestroyedAgainstASilentBackendItWaitsEightSecondsAndGoesOn) {
    auto service = NewRoomService();
    ASSERT_TRUE(CreateAndJoin(service, UniqueAlias()));
    testbackend::RoomKnobs knobs;
    knobs.silentTypes = {"chat.LeaveRoom"};
    backend_->SetRoomKnobs(knobs);
    // In place before the destruction starts, since the time-out raises a debug assertion that is
    // counted at the end.
    const tavrin::test::ExpectedDebugAssertions expected;
    services_.clear();
    // Work of the join still under way holds the service for a moment; the last reference goes here.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return service.use_count() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    // With a use count of 1 the destructor runs inside this call, on the test's thread, so the
    // time measured is the destructor's. Released on the protocol thread, as in the earlier test,
    // it does not wait.
    service.reset();
    const auto waited = std::chrono::steady_clock::now() - start;
    // Real time, not roomTimers_, which nobody moves here. The lower bound sits 100 ms under the 8
    // seconds to allow for clock differences, and the upper one leaves room for a slow machine.
    EXPECT_GE(waited, std::chrono::milliseconds(7900));
    EXPECT_LT(waited, std::chrono::seconds(12));
    EXPECT_EQ(expected.CountContaining("Took too long to leave room ["), 1u);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
