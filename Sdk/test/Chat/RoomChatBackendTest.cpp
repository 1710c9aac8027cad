/*
 * Runs real room and chat services against the test backend and checks what members find in their
 * message lists and announcements: order, history, duplicates and retries. A test calls NewMember,
 * Join and StartChat in that order, and from then on a member's chat works while the test pumps
 * its dispatcher. The chat's delays and timers stand still until the member is advanced, apart
 * from the session's timers in the fixture. Room knobs make the backend misbehave for one session,
 * and request counts show what was really sent.
 */
#include "../Api/Kovra/Session/SessionFixture.h"
#include "../Support/ManualDispatcherWithDelay.h"

#include "Api/Chat/RoomChatService.h"
#include "Api/Protocol/ProtocolRegistry.h"
#include "Api/Room/RoomOptions.h"
#include "Api/Room/RoomParticipantInfoObservableFactory.h"
#include "Api/Room/RoomService.h"
#include "Api/SdkContext.h"

#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Random/RandomNumberGeneratorFactory.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"
#include "CommonTest/SettableTimeProvider.h"

#include "RoomKnobs.h"

#include <boost/none.hpp>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

namespace {

using BackendRoomService = api::room::RoomService;
using BackendChatService = api::chat::RoomChatService;

// One member: a room service of its own session and a chat service over it, whose dispatcher runs when
// the test pumps it and whose delays and time-outs follow a clock the test moves.
struct ChatMember {
    std::string sessionId;
    std::shared_ptr<BackendRoomService> rooms;
    // Has a time provider of its own, so its delays and the timers below move by separate calls.
    // Advance keeps the two in step.
    std::shared_ptr<ManualDispatcherWithDelay> dispatcher =
        std::make_shared<ManualDispatcherWithDelay>(std::make_shared<tavrin::test::SettableTimeProvider>());
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<BackendChatService> chat;
    // Guards announced, which the subscription's callback appends to and the test reads.
    std::mutex mutex;
    std::vector<std::string> announced;
    // The callback holds a raw pointer to this member. As the last field, the subscription is
    // destroyed first, before the mutex and the vector that the callback uses.
    std::unique_ptr<tavrin::common::Disposable> announcedSubscription;

    // Runs the chat's work until the condition holds.
    template <typename Condition>
    bool PumpUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        // Runs the queued work before each check, because the condition usually depends on it.
        // Backend answers arrive in real time meanwhile, but delayed work stays put until Advance.
        // The result is false when the time runs out.
        return tavrin::test::WaitUntil(
            [&] {
                dispatcher->RunQueued();
                return condition();
            },
            timeout);
    }
    // Moves the chat's clocks in steps of a millisecond.
    void Advance(std::chrono::milliseconds duration) {
        // For 3 ms, the timers and the dispatcher each move 1 ms, three times in turn, so neither
        // clock gets more than a millisecond ahead of the other. A duration of zero moves nothing.
        for (auto step = std::chrono::milliseconds(0); step < duration; step += std::chrono::milliseconds(1)) {
            timers->AdvanceBy(std::chrono::milliseconds(1));
            dispatcher->Advance(std::chrono::milliseconds(1));
        }
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& message : chat->GetObservableChatMessages()->GetValue()) {
            texts.push_back(message->GetObservableMessage()->GetValue());
        }
        return texts;
    }
    // Returns the ids in list order, unsorted, so that a test can check the order itself.
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (const auto& message : chat->GetObservableChatMessages()->GetValue()) {
            ids.push_back(message->GetMessageId());
        }
        return ids;
    }
    // Copies under the lock, so the caller compares a snapshot that a later announcement cannot
    // change.
    std::vector<std::string> Announced() {
        std::lock_guard<std::mutex> lock(mutex);
        return announced;
    }

    // Sends and waits for the outcome.
    tavrin::common::RequestStatus Send(const std::string& text) {
        std::atomic<bool> done{false};
        // Keeps this value when no outcome comes in time, so a caller's check for kOk fails as
        // well.
        tavrin::common::RequestStatus outcome = tavrin::common::RequestStatus::kNotReady;
        chat->SendMessageToRoom(text, [&](tavrin::common::RequestStatus status, const std::string&) {
            // The status is a plain variable, so it is written before the atomic flag is set and
            // read after the flag has been seen.
            outcome = status;
            done = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return done.load(); })) << "no outcome for " << text;
        return outcome;
    }
};

class RoomChatBackendTest : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // Each test starts from default knobs, whatever was set before it.
        backend_->SetRoomKnobs(testbackend::RoomKnobs());
    }

    void TearDown() override {
        for (auto& member : members_) {
            // The order matters: first the subscription, whose callback points into the member,
            // then the chat, which was built over the room service, and the room service last.
            member->announcedSubscription.reset();
            member->chat.reset();
            member->rooms.reset();
        }
        members_.clear();
        backend_->SetRoomKnobs(testbackend::RoomKnobs());
        SessionFixture::TearDown();
    }

    std::shared_ptr<ChatMember> NewMember() {
        auto member = std::make_shared<ChatMember>();
        // Fills in the session id, which has to be known before the dispatcher below is named
        // after it.
        const auto session = StartedSession(&member->sessionId);
        const auto context =
            api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
        const auto protocol = *context->GetProtocolRegistry()->TryGetProtocol(*session);
        const auto& dispatchers = context->GetDispatcherFactory();
        // Nothing in the tests pumps this dispatcher, unlike the chat's. Join can therefore simply
        // wait for the room service's answers.
        const auto dispatcher = dispatchers->CreateWaitableDispatcher(
            dispatchers->EnsureThreadSafety(dispatchers->CreateProducerConsumerBasedDispatcher(
                10, "RoomService:" + member->sessionId, threading::ProducerConsumerOverflowPolicy::Fail, false)));
        auto services = BackendRoomService::Services::ForContext(context);
        // Puts the room service on the member's manual timers, so its time-outs do not run out
        // while a test waits in real time.
        services.timerFactory = member->timers;
        const auto logger = std::make_shared<logging::Logger>("", boost::none, false);
        const auto participantInfo = std::make_shared<api::room::RoomParticipantInfoObservableFactory>(
            protocol, member->timers, services.timeProvider, context->GetObservableFactory(),
            context->GetDisposableFactory(), dispatchers, logger);
        member->rooms =
            BackendRoomService::CreateRoomService(protocol, dispatcher, participantInfo, context, services, logger);
        members_.push_back(member);
        return member;
    }

    // Kept apart from NewMember so that a test can choose whether a member's chat starts before or
    // after others have spoken.
    void StartChat(const std::shared_ptr<ChatMember>& member) {
        const auto context =
            api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
        // The chat gets the room service's own re-joined event and protocol, so a re-join of the
        // room reaches the chat too. The thread-safe wrapper sits around the manual dispatcher, so
        // posted work still waits to be pumped.
        member->chat = BackendChatService::CreateRoomChatService(
            100, member->rooms, member->rooms->GetRoomReJoinedEventHandler(), member->rooms->GetProtocol(),
            std::make_shared<threading::ThreadsafeDispatcherWithDelay>(member->dispatcher),
            context->GetObservablePropertyFactory(), context->GetObservableFactory(),
            std::make_shared<const network::BackoffDelayCalculatorFactory>(
                std::make_shared<random::RandomNumberGeneratorFactory>()),
            member->timers, std::make_shared<logging::Logger>("", boost::none, false), {"text/plain"});
        // A shared pointer in the callback would close a cycle: the member owns the subscription,
        // the subscription the callback, and the callback the member.
        ChatMember* raw = member.get();
        member->announcedSubscription = member->chat->GetObservableLastChatMessage()->Subscribe(
            [raw](const tavrin::common::ObservableChange<std::shared_ptr<tavrin::chat::ChatMessage>>& change) {
                std::lock_guard<std::mutex> lock(raw->mutex);
                raw->announced.push_back(change.value->GetObservableMessage()->GetValue());
            });
    }

    static std::string UniqueAlias() {
        static std::atomic<int> next{0};
        // The counter separates aliases within one run, as in "chat-4711-0-..." and
        // "chat-4711-1-...". The process id and the time separate runs that use the same backend.
        return "chat-" + std::to_string(getpid()) + "-" + std::to_string(next++) + "-" +
               std::to_string(NowMilliseconds());
    }

    // Joins the room of the alias, creating it first when asked; the joined room.
    std::shared_ptr<tavrin::room::Room> Join(const std::shared_ptr<ChatMember>& member, const std::string& alias,
                                             bool create) {
        if (create) {
            Answers created;
            member->rooms->CreateRoom(
                std::make_shared<api::room::RoomOptions>(std::string("Chat"), alias, boost::none,
                                                         tavrin::room::RoomType::MultiPartyChat, boost::none),
                [&created](const std::shared_ptr<tavrin::room::RoomService>&, RequestStatus status,
                           const std::shared_ptr<tavrin::room::Room>&) { created.Record(status, "", nullptr); });
            // The wait comes before the join because the room must exist by then, and because the
            // callback refers to a local that ends with this block.
            EXPECT_EQ(created.Wait().status, RequestStatus::kOk);
        }
        Answers joined;
        member->rooms->JoinRoom(
            "", alias,
            [&joined](const std::shared_ptr<tavrin::room::RoomService>&, RequestStatus status,
                      const std::shared_ptr<tavrin::room::Room>& room) { joined.Record(status, "", room); });
        const auto answer = joined.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        // The cast names the type that the callback above recorded, so the two have to change
        // together.
        return std::static_pointer_cast<tavrin::room::Room>(answer.object);
    }

    // Runs the member's chat work for a while, for what may still arrive.
    static void PumpFor(const std::shared_ptr<ChatMember>& member, std::chrono::milliseconds duration) {
        // The condition never holds, so pumping lasts the whole duration and the false result is
        // ignored. Tests use it to give an unwanted message time to show up before they assert its
        // absence.
        member->PumpUntil([] { return false; }, duration);
    }

    static bool NoDuplicates(std::vector<std::string> ids) {
        // Sorting the by-value copy brings equal ids side by side: m1, m2, m1 becomes m1, m1, m2,
        // and the result is false.
        std::sort(ids.begin(), ids.end());
        return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
    }

    // Keeps members alive until TearDown, so the raw pointer in the announcement callback stays
    // good even when a test lets go of its own pointer.
    std::vector<std::shared_ptr<ChatMember>> members_;
};

TEST_F(RoomChatBackendTest, TwoMembersSeeEachOthersMessagesInOrderAndALaterChatGetsTheHistory) {
    const auto ann = NewMember();
    const auto bob = NewMember();
    const std::string alias = UniqueAlias();
    const auto room = Join(ann, alias, true);
    ASSERT_TRUE(room);
    ASSERT_TRUE(Join(bob, alias, false));
    StartChat(ann);
    ASSERT_TRUE(ann->PumpUntil([&] { return ann->chat->GetObservableChatEnabled()->GetValue(); }));
    // More than nine messages: their ids still sort in the order of posting.
    const std::vector<std::string> first{"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"};
    for (const auto& text : first) {
        ASSERT_EQ(ann->Send(text), RequestStatus::kOk);
    }
    ASSERT_TRUE(ann->PumpUntil([&] { return ann->Texts().size() == first.size(); }));
    EXPECT_EQ(ann->Texts(), first);

    // Bob's chat starts later: the history brings what was said.
    StartChat(bob);
    ASSERT_TRUE(bob->PumpUntil([&] { return bob->Texts().size() == first.size(); }));
    EXPECT_EQ(bob->Texts(), first);
    // StartChat subscribes before the chat is pumped, so messages that come with the history are
    // announced as well as listed.
    EXPECT_EQ(bob->Announced(), first);

    // Send returns once the outcome is known. Bob's message is therefore accepted before Ann's is
    // posted, and the expected order is fixed although the senders differ.
    ASSERT_EQ(bob->Send("eleven"), RequestStatus::kOk);
    ASSERT_EQ(ann->Send("twelve"), RequestStatus::kOk);
    auto all = first;
    all.push_back("eleven");
    all.push_back("twelve");
    for (const auto& member : {ann, bob}) {
        ASSERT_TRUE(member->PumpUntil([&] { return member->Texts().size() == all.size(); }));
        EXPECT_EQ(member->Texts(), all);
        EXPECT_EQ(member->Announced(), all);
        const auto ids = member->Ids();
        // The ids are compared as strings. Plain counters would put "10" before "9" and fail here.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    }
    // The sender is the member who said it.
    const auto list = bob->chat->GetObservableChatMessages()->GetValue();
    EXPECT_EQ(list.back()->GetObservableFrom()->GetValue()->GetSessionId(), ann->sessionId);
    // Index 10 is the eleventh message, Bob's "eleven", which follows the ten from Ann.
    EXPECT_EQ((*std::next(list.begin(), 10))->GetObservableFrom()->GetValue()->GetSessionId(), bob->sessionId);
}

TEST_F(RoomChatBackendTest, EventsDuringTheFirstFetchAndRepeatedEventsAddNoDuplicates) {
    const auto ann = NewMember();
    const auto bob = NewMember();
    const std::string alias = UniqueAlias();
    ASSERT_TRUE(Join(ann, alias, true));
    ASSERT_TRUE(Join(bob, alias, false));
    StartChat(ann);
    // Both messages are posted before Bob's chat exists, so he learns of them from the history and
    // from the event that the knobs below bring forward.
    ASSERT_EQ(ann->Send("before"), RequestStatus::kOk);
    ASSERT_EQ(ann->Send("newest"), RequestStatus::kOk);

    // Bob's history answer comes after an event carrying its newest message, and every event comes twice.
    testbackend::RoomKnobs knobs;
    knobs.sessionId = bob->sessionId;
    knobs.eventsBeforeHistory = true;
    knobs.repeatEvents = true;
    // Must happen before Bob's chat starts, because its first fetch is what the knobs are to
    // disturb. The session id confines them to Bob.
    backend_->SetRoomKnobs(knobs);
    StartChat(bob);
    ASSERT_TRUE(bob->PumpUntil([&] { return bob->Texts().size() == 2; }));
    ASSERT_EQ(ann->Send("after"), RequestStatus::kOk);
    ASSERT_TRUE(bob->PumpUntil([&] { return bob->Texts().size() == 3; }));
    // Let the repeated event in too.
    PumpFor(bob, std::chrono::milliseconds(300));
    EXPECT_EQ(bob->Texts(), (std::vector<std::string>{"before", "newest", "after"}));
    // The event brings "newest" ahead of the history, yet "before" has to be announced first. The
    // chat therefore cannot announce the event's message until the fetch has been answered.
    EXPECT_EQ(bob->Announced(), (std::vector<std::string>{"before", "newest", "after"}));
    EXPECT_TRUE(NoDuplicates(bob->Ids()));
}

TEST_F(RoomChatBackendTest, AReJoinAfterAReconnectFetchesAgainWithoutDuplicates) {
    const auto ann = NewMember();
    const auto bob = NewMember();
    const std::string alias = UniqueAlias();
    ASSERT_TRUE(Join(ann, alias, true));
    ASSERT_TRUE(Join(bob, alias, false));
    StartChat(ann);
    StartChat(bob);
    ASSERT_EQ(ann->Send("one"), RequestStatus::kOk);
    ASSERT_EQ(bob->Send("two"), RequestStatus::kOk);
    ASSERT_TRUE(ann->PumpUntil([&] { return ann->Texts().size() == 2; }));

    // A baseline, because the count takes just a request type and so includes the first fetches of
    // both chats.
    const size_t fetches = CountRequests("chat.FetchRoomConversation");
    std::atomic<int> rejoined{0};
    // Registered before the connection drops, so the re-join cannot pass unnoticed. The
    // registration is declared after the counter and is thus released before it.
    const auto registration = ann->rooms->GetRoomReJoinedEventHandler()->AddListener(
        [&rejoined] {
            ++rejoined;
            return true;
        },
        "test");
    ASSERT_TRUE(backend_->DropConnection(ann->sessionId));
    // The session reconnects on its own clock; Bob speaks meanwhile.
    EXPECT_TRUE(tavrin::test::WaitUntil(
        [&] {
            // This is the fixture's clock, not that of Ann's chat. Each poll gives the session
            // half a second, so reconnect delays pass without real waiting while her chat's timers
            // stand still.
            timers_->AdvanceBy(std::chrono::milliseconds(500));
            return rejoined.load() == 1;
        },
        std::chrono::seconds(30)));
    // Ann's chat is not pumped while Bob sends, so his message may be waiting for her as an event
    // and be in the new history too.
    ASSERT_EQ(bob->Send("three"), RequestStatus::kOk);
    ASSERT_TRUE(ann->PumpUntil(
        [&] { return CountRequests("chat.FetchRoomConversation") > fetches && ann->Texts().size() == 3; }));
    // Whatever comes twice, as event and in the new history, is listed once.
    PumpFor(ann, std::chrono::milliseconds(300));
    EXPECT_EQ(ann->Texts(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(ann->Announced(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_TRUE(NoDuplicates(ann->Ids()));
}

TEST_F(RoomChatBackendTest, FailedFetchesAndNotAMemberAnswersAreRetriedOnTheChatsClock) {
    const auto ann = NewMember();
    const auto bob = NewMember();
    const std::string alias = UniqueAlias();
    ASSERT_TRUE(Join(ann, alias, true));
    ASSERT_TRUE(Join(bob, alias, false));
    StartChat(bob);
    ASSERT_EQ(bob->Send("said before"), RequestStatus::kOk);
    // Bob's own fetch is done with before Ann's are counted.
    ASSERT_TRUE(bob->PumpUntil([&] { return bob->Texts().size() == 1; }));

    // Ann's first two fetches fail; each retry waits for its delay on her chat's clock.
    testbackend::RoomKnobs knobs;
    knobs.sessionId = ann->sessionId;
    knobs.failedFetches = 2;
    backend_->SetRoomKnobs(knobs);
    const size_t fetchesBefore = CountRequests("chat.FetchRoomConversation");
    StartChat(ann);
    for (size_t failure = 1; failure <= 2; ++failure) {
        SCOPED_TRACE(failure);
        // A pending delay shows that the failure has been handled and its retry is scheduled.
        ASSERT_TRUE(ann->PumpUntil([&] { return ann->dispatcher->PendingDelays().size() == 1; }));
        PumpFor(ann, std::chrono::milliseconds(100));
        // In the first round the count is the baseline plus the first fetch, in the second it also
        // includes one retry. A retry that ignored its delay would have raised it during the 100
        // ms of pumping.
        EXPECT_EQ(CountRequests("chat.FetchRoomConversation"), fetchesBefore + failure) << "nothing before the delay";
        // The delay is read back rather than assumed, because the calculator is built over random
        // numbers. The extra millisecond takes the clock past the due time.
        ann->Advance(ann->dispatcher->PendingDelays().front() + std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(ann->PumpUntil([&] { return ann->Texts() == std::vector<std::string>{"said before"}; }));
    // Two failed fetches and the one that succeeded.
    EXPECT_EQ(CountRequests("chat.FetchRoomConversation"), fetchesBefore + 3);

    // Carol's history does not come (the backend stays silent): "not-a-member" is retried meanwhile.
    const auto carol = NewMember();
    ASSERT_TRUE(Join(carol, alias, false));
    // Starts from fresh knobs, otherwise the two failed fetches meant for Ann would be configured
    // for Carol as well.
    knobs = testbackend::RoomKnobs();
    knobs.sessionId = carol->sessionId;
    // A fetch that stays unanswered, rather than failing, leaves no retry delay behind. The single
    // pending delay awaited below therefore belongs to the refused send.
    knobs.silentTypes = {"chat.FetchRoomConversation"};
    knobs.notAMember = 2;
    backend_->SetRoomKnobs(knobs);
    StartChat(carol);
    const size_t sendsBefore = CountRequests("chat.SendMessageToRoom");
    std::atomic<bool> sent{false};
    std::atomic<RequestStatus> outcome{RequestStatus::kNotReady};
    // Does not use Send, which pumps until the outcome comes. Here the outcome depends on the
    // Advance calls below, so Send would run into its time-out.
    carol->chat->SendMessageToRoom("hello", [&](RequestStatus status, const std::string&) {
        outcome = status;
        sent = true;
    });
    for (size_t refusal = 1; refusal <= 2; ++refusal) {
        SCOPED_TRACE(refusal);
        ASSERT_TRUE(carol->PumpUntil([&] { return carol->dispatcher->PendingDelays().size() == 1; }));
        PumpFor(carol, std::chrono::milliseconds(100));
        EXPECT_EQ(CountRequests("chat.SendMessageToRoom"), sendsBefore + refusal);
        // The sender hears nothing of a refusal while the chat is still retrying.
        EXPECT_FALSE(sent.load());
        carol->Advance(carol->dispatcher->PendingDelays().front() + std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(carol->PumpUntil([&] { return sent.load(); }));
    EXPECT_EQ(outcome.load(), RequestStatus::kOk);
    // Two refused attempts and the accepted one, for a single call by the application.
    EXPECT_EQ(CountRequests("chat.SendMessageToRoom"), sendsBefore + 3);
    // The message reaches the others as any other.
    ASSERT_TRUE(ann->PumpUntil([&] { return ann->Texts().size() == 2; }));
    EXPECT_EQ(ann->Texts().back(), "hello");
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
