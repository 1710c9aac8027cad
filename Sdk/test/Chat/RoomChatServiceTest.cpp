/*
 * Exercises the receiving side of the chat service: following the active room, fetching its
 * history, merging pushed events into the list, and answering page requests. Queued work runs on
 * Run and time moves with Advance, so each test lays down the exact order in which room changes,
 * events, answers and time-outs meet. A typical test changes the room or triggers reJoined_, calls
 * Run, answers a fetch by its 1-based number and then compares the list. History fetches and page
 * requests share one sequence in protocol_->Fetches(), so those numbers count both. Whether the
 * history is still outstanding decides if a failed request is tried again or reported.
 */
#include "ChatServiceFixture.h"

#include "Sdk/Api/Common/RequestStatusHelper.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using FetchStatus = api::protocol::RequestStatus;

// What a subscriber of the last-chat-message property received, in order.
class Announced {
public:
    explicit Announced(const api::chat::RoomChatService& service)
        : subscription_(service.GetObservableLastChatMessage()->Subscribe(
              [this](const tavrin::common::ObservableChange<std::shared_ptr<tavrin::chat::ChatMessage>>& change) {
                  ids_.push_back(change.value->GetMessageId());
              })) {}
    const std::vector<std::string>& Ids() const { return ids_; }

private:
    // Declared before subscription_, so it exists before the callback can run and is destroyed
    // only after the subscription has ended. The callback captures this, so the object has to stay
    // where it was created.
    std::vector<std::string> ids_;
    std::unique_ptr<tavrin::common::Disposable> subscription_;
};

class RoomChatServiceTest : public ChatServiceFixture {
protected:
    // The 1-based numbers of the fetches of two messages: the page requests of these tests.
    std::vector<size_t> PageFetches() const {
        std::vector<size_t> numbers;
        const auto fetches = protocol_->Fetches();
        for (size_t i = 0; i < fetches.size(); ++i) {
            // History fetches use the service's batch size, 100 in these tests, so a size of two
            // identifies a page request.
            if (fetches[i].batchSize == 2) {
                // AnswerFetch counts from 1, hence the shift from the index.
                numbers.push_back(i + 1);
            }
        }
        return numbers;
    }
};

TEST_F(RoomChatServiceTest, FollowsTheActiveRoomAndLeavingDisablesChatAndClearsTheList) {
    const auto service = Create();
    std::vector<bool> enabled;
    const auto enabledSubscription = service->GetObservableChatEnabled()->Subscribe(
        [&enabled](const tavrin::common::ObservableChange<bool>& change) { enabled.push_back(change.value); });
    int listChanges = 0;
    const auto listSubscription = service->GetObservableChatMessages()->Subscribe(
        [&listChanges](const tavrin::common::ObservableChange<ChatService::ChatMessageList>&) { ++listChanges; });
    Run();
    // The subscriber is given the current value first, so one false is there before any room is
    // active.
    EXPECT_EQ(enabled, std::vector<bool>{false});
    EXPECT_TRUE(protocol_->Fetches().empty()) << "nothing is fetched without a room";

    roomService_->SetActiveRoom("room-a");
    Run();
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    ASSERT_EQ(protocol_->Fetches().size(), 1u);
    const auto fetch = protocol_->Fetches()[0];
    EXPECT_EQ(fetch.roomId, "room-a");
    EXPECT_EQ(fetch.batchSize, 100u);
    EXPECT_EQ(fetch.options,
              std::vector<api::protocol::RoomConversationOption>{api::protocol::RoomConversationOption::Subscribe});
    // A history fetch sets no bounds; page requests use these two fields to ask for a range.
    EXPECT_FALSE(fetch.after);
    EXPECT_FALSE(fetch.before);
    EXPECT_EQ(fetch.mimeTypes, std::vector<std::string>{"text/plain"});
    AnswerFetch(1, FetchStatus::Ok, "ok", Messages({"m1", "m2"}));
    EXPECT_EQ(ListOf(*service), (Ids{"m1", "m2"}));

    // Another room: its own history, from an empty list; chat stays on without a new notification.
    roomService_->SetActiveRoom("room-b");
    Run();
    EXPECT_TRUE(ListOf(*service).empty());
    ASSERT_EQ(protocol_->Fetches().size(), 2u);
    EXPECT_EQ(protocol_->Fetches()[1].roomId, "room-b");
    // Going straight from one room to another never turns chat off, so subscribers see no false in
    // between.
    EXPECT_EQ(enabled, (std::vector<bool>{false, true}));
    AnswerFetch(2, FetchStatus::Ok, "ok", Messages({"m7"}));
    EXPECT_EQ(ListOf(*service), Ids{"m7"});

    roomService_->SetActiveRoom("");
    Run();
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(ListOf(*service).empty());
    // Leaving a room clears the list without asking the backend for anything.
    EXPECT_EQ(protocol_->Fetches().size(), 2u);
    // Initial value, m1 m2, cleared, m7, cleared.
    EXPECT_EQ(listChanges, 5);

    // Changes queued before the dispatcher runs: only the last room is taken up.
    roomService_->SetActiveRoom("room-c");
    roomService_->SetActiveRoom("room-d");
    roomService_->SetActiveRoom("room-e");
    Run();
    // Three changes before one Run add a single fetch, the third of the test, and it is for the
    // last room.
    ASSERT_EQ(protocol_->Fetches().size(), 3u);
    EXPECT_EQ(protocol_->Fetches()[2].roomId, "room-e");
}

TEST_F(RoomChatServiceTest, AReJoinFetchesAgainAndMergesIntoTheKeptList) {
    roomService_->SetActiveRoom("room-a");
    const auto service = Create();
    const Announced announced(*service);
    Run();
    AnswerFetch(1, FetchStatus::Ok, "ok", Messages({"m1", "m2", "m3"}));

    reJoined_->Trigger();
    Run();
    ASSERT_EQ(protocol_->Fetches().size(), 2u);
    EXPECT_EQ(protocol_->Fetches()[1].roomId, "room-a");
    EXPECT_EQ(ListOf(*service), (Ids{"m1", "m2", "m3"})) << "a re-join keeps the list";
    // Held while the new history is outstanding, then merged with it.
    protocol_->Push("room-a", Messages({"m5"}));
    Run();
    EXPECT_EQ(ListOf(*service), (Ids{"m1", "m2", "m3"}));
    // A snapshot of the shared pointers, used below to tell kept objects from new ones with the
    // same ids.
    const auto before = service->GetObservableChatMessages()->GetValue();
    // The kept m1 to m3, the history's m2 to m4 and the held m5 give m1 to m5. m2 and m3 are
    // recognised as repeated, and m1 stays although the new history lacks it.
    AnswerFetch(2, FetchStatus::Ok, "ok", Messages({"m2", "m3", "m4"}));
    EXPECT_EQ(ListOf(*service), (Ids{"m1", "m2", "m3", "m4", "m5"}));
    EXPECT_EQ(announced.Ids(), (Ids{"m1", "m2", "m3", "m4", "m5"})) << "the repeated messages are not announced again";
    // The messages held before are the same objects, not copies.
    EXPECT_EQ(service->GetObservableChatMessages()->GetValue().front().get(), before.front().get());

    // A re-join of a room that is no longer active by the time the step runs does nothing.
    reJoined_->Trigger();
    // The event fires while room-a is active, but its step runs only in the Run below, when room-b
    // has taken over.
    roomService_->SetActiveRoom("room-b");
    Run();
    ASSERT_EQ(protocol_->Fetches().size(), 3u) << "only room-b's own fetch";
    EXPECT_EQ(protocol_->Fetches()[2].roomId, "room-b");
    roomService_->SetActiveRoom("");
    Run();
    reJoined_->Trigger();
    Run();
    EXPECT_EQ(protocol_->Fetches().size(), 3u) << "no room was active at the event";
}

TEST_F(RoomChatServiceTest, HistoryAndEventsMergeInIdOrderWithoutDuplicatesOrGaps) {
    struct Case {
        const char* name;
        std::vector<std::vector<api::protocol::ChatMessageData>> before;  // events while the history is outstanding
        Ids history;
        std::vector<std::vector<api::protocol::ChatMessageData>> after;  // events once it has arrived
        // The list is sorted by id, whereas announcements follow the order in which messages were
        // taken in, so the two can differ.
        Ids list;
        Ids announced;
    };
    // In the first case m1 lies before the history's oldest message, m3, and is left out; m5 is a
    // duplicate and m8 is added. In the third, m2 is too old and m5 known, while m6 and m4 are
    // announced in the event's order but listed as m4, m5, m6. After an empty history m4 becomes
    // the oldest, so m2 from the same event is refused. Compared as bytes, "9" sorts after both
    // "10" and "100".
    const std::vector<Case> cases{
        {"pending events: one older than the history, one held, one newer",
         {Messages({"m1", "m5"}), Messages({"m8"})},
         {"m3", "m5", "m7"},
         {},
         {"m3", "m5", "m7", "m8"},
         {"m3", "m5", "m7", "m8"}},
        {"pending events between the history's messages",
         {Messages({"m2", "m4"})},
         {"m1", "m3"},
         {},
         {"m1", "m2", "m3", "m4"},
         {"m1", "m2", "m3", "m4"}},
        {"later events: a duplicate, an older one, a newer one",
         {},
         {"m3", "m5"},
         {Messages({"m5"}), Messages({"m2"}), Messages({"m6", "m4"})},
         {"m3", "m4", "m5", "m6"},
         {"m3", "m5", "m6", "m4"}},
        {"empty history: the first event sets the oldest", {}, {}, {Messages({"m4", "m2"})}, {"m4"}, {"m4"}},
        {"ids compare as bytes, not numbers",
         {},
         {"10"},
         {Messages({"9"}), Messages({"100"})},
         {"10", "100", "9"},
         {"10", "9", "100"}},
        // Only events after the history are filtered: the pending ones are taken as they came.
        {"MIME types filter later events only",
         {{Message("m2", "application/json")}},
         {"m1"},
         {{Message("m3", "application/json"), Message("m4", "text/plain")}},
         {"m1", "m2", "m4"},
         {"m1", "m2", "m4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own protocol, so its only history fetch is at index 0. The service is
        // therefore built here directly, while the room service, dispatcher and timers are shared
        // between the cases.
        const auto protocol = std::make_shared<ChatRequestProtocol>();
        roomService_->SetActiveRoom("room-a");
        const auto service = ChatService::CreateRoomChatService(
            100, roomService_, reJoined_, protocol, dispatcher_, properties_, observables_,
            std::make_shared<const network::BackoffDelayCalculatorFactory>(
                std::make_shared<random::RandomNumberGeneratorFactory>()),
            timers_, std::make_shared<logging::Logger>("", boost::none, false), {"text/plain"});
        // Created before the first Run, so that no announcement is missed.
        const Announced announced(*service);
        Run();
        ASSERT_EQ(protocol->Fetches().size(), 1u);
        for (const auto& event : c.before) {
            protocol->Push("room-a", event);
            Run();
        }
        // Events that came before the history are held and do not show in the list yet.
        EXPECT_TRUE(ListOf(*service).empty());
        protocol->Fetches()[0].callback(FetchStatus::Ok, "ok", Messages(c.history));
        Run();
        for (const auto& event : c.after) {
            protocol->Push("room-a", event);
            Run();
        }
        EXPECT_EQ(ListOf(*service), c.list);
        EXPECT_EQ(announced.Ids(), c.announced);
        // Leaving the room makes the next case's SetActiveRoom a real change, and the Run finishes
        // this case's steps while its service still exists.
        roomService_->SetActiveRoom("");
        Run();
    }
}

TEST_F(RoomChatServiceTest, EventsForAnotherRoomOrOfAnotherTypeChangeNothing) {
    roomService_->SetActiveRoom("room-a");
    const auto service = Create();
    Run();
    // An event for another room is not held either: m1 does not appear once room-a's history
    // arrives.
    protocol_->Push("room-b", Messages({"m1"}));
    Run();
    AnswerFetch(1, FetchStatus::Ok, "ok", Messages({"m2"}));
    protocol_->Push("room-b", Messages({"m3"}));
    // The room is right but the event type is another one, so m4 does not join m2.
    protocol_->Push("room-a", Messages({"m4"}), static_cast<api::protocol::RoomConversationEventType>(7));
    Run();
    EXPECT_EQ(ListOf(*service), Ids{"m2"});
    // A history that arrives after its room stopped being active is dropped too.
    reJoined_->Trigger();
    Run();
    // Fetch 2 was sent for room-a by the re-join. Its answer comes when room-b is active, so m5
    // must not reach the list.
    roomService_->SetActiveRoom("room-b");
    AnswerFetch(2, FetchStatus::Ok, "ok", Messages({"m5"}));
    EXPECT_TRUE(ListOf(*service).empty());
}

TEST_F(RoomChatServiceTest, TheListKeepsTheNewest200AndHeldEventsAreBoundedAndClearedOnceMerged) {
    // Set up before the service is created, because the number of held messages is checked through
    // its log lines.
    tavrin::test::CapturingLogSink log;
    roomService_->SetActiveRoom("room-a");
    const auto service = Create();
    Run();
    const auto id = [](int n) {
        char text[16];
        // Ids compare as bytes, so the number is padded to four digits: without that "m10" would
        // sort before "m9" and the list would not follow the count.
        std::snprintf(text, sizeof(text), "m%04d", n);
        return std::string(text);
    };
    // 250 messages pushed before the history: only the newest 200 are held.
    for (int n = 1; n <= 250; ++n) {
        protocol_->Push("room-a", {Message(id(n))});
    }
    Run();
    AnswerFetch(1, FetchStatus::Ok, "ok", {});
    // The size of the list cannot show this bound, as the list is itself cut to 200; the log line
    // tells how many messages were held.
    EXPECT_TRUE(log.Contains("Have [200] pending messages")) << "held event messages are bounded";
    auto list = ListOf(*service);
    ASSERT_EQ(list.size(), 200u);
    // Of 250 messages the first 50 are gone, so the list runs from m0051 to m0250.
    EXPECT_EQ(list.front(), id(51));
    EXPECT_EQ(list.back(), id(250));

    // One message more pushes out m0051, and the list then runs from m0052 to m0251.
    protocol_->Push("room-a", {Message(id(251))});
    Run();
    list = ListOf(*service);
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list.front(), id(52)) << "the oldest leaves";
    EXPECT_EQ(list.back(), id(251));

    // The held messages were merged once: the history after a re-join finds none left.
    reJoined_->Trigger();
    Run();
    // The history repeats a message already in the list, so the size must stay at 200. Held
    // messages left over from the first merge would show in the logged number.
    AnswerFetch(2, FetchStatus::Ok, "ok", {Message(id(251))});
    EXPECT_TRUE(log.Contains("Have [0] pending messages"));
    EXPECT_EQ(ListOf(*service).size(), 200u);
}

TEST_F(RoomChatServiceTest, TheHistoryFetchRetriesWithBackOffUntilItArrives) {
    roomService_->SetActiveRoom("room-a");
    const auto service = Create();
    Run();
    // Ceilings of the delays after the n-th failure: 3, 6, 12, 24, 48, then 60 seconds. The random share of
    // the ceiling is rounded to a millisecond, so a draw near 1 gives the ceiling itself.
    const std::vector<int64_t> ceilings{3000, 6000, 12000, 24000, 48000, 60000, 60000};
    // Attempt 0 fails fetch 1 and leads to fetch 2 within 3000 ms. The last two attempts share the
    // ceiling of 60000 ms, where the doubling stops.
    for (size_t attempt = 0; attempt < ceilings.size(); ++attempt) {
        SCOPED_TRACE(attempt);
        AnswerFetch(attempt + 1, FetchStatus::Failed, "capacity", {});
        const auto delays = manual_->PendingDelays();
        ASSERT_EQ(delays.size(), 1u);
        // The random share can be as low as 0, so a retry without any wait is valid.
        EXPECT_GE(delays[0].count(), 0);
        EXPECT_LE(delays[0].count(), ceilings[attempt]);
        Advance(delays[0] + std::chrono::milliseconds(1));
        // Seven failures in a row still lead to another fetch, whereas page requests and sends
        // give up after five retries.
        ASSERT_EQ(protocol_->Fetches().size(), attempt + 2);
    }
    // This answers fetch 8. Once the history is in, no retry may be left waiting.
    AnswerFetch(ceilings.size() + 1, FetchStatus::Ok, "ok", Messages({"m1"}));
    EXPECT_EQ(ListOf(*service), Ids{"m1"});
    EXPECT_TRUE(manual_->PendingDelays().empty());
}

TEST_F(RoomChatServiceTest, TimeOutsRetryAtOnceOnTheDispatcherBeforeTheHistoryAndAreReportedAfter) {
    roomService_->SetActiveRoom("room-a");
    const auto service = Create();
    Run();
    ASSERT_EQ(protocol_->Fetches().size(), 1u);
    EXPECT_EQ(timers_->GetCreatedTimers().back().first, std::chrono::seconds(15));
    // Moves the timers alone, unlike Advance, so the time-out and the step it queues can be seen
    // apart.
    timers_->AdvanceBy(std::chrono::seconds(15));
    // The timer only hands the time-out to the service's dispatcher.
    EXPECT_EQ(protocol_->Fetches().size(), 1u);
    Run();
    // Unlike a failure answered by the backend, a time-out is followed by a new attempt without a
    // back-off delay.
    ASSERT_EQ(protocol_->Fetches().size(), 2u) << "tried again at once";
    // The first attempt's late answer is dropped.
    AnswerFetch(1, FetchStatus::Ok, "ok", Messages({"late"}));
    EXPECT_TRUE(ListOf(*service).empty());
    AnswerFetch(2, FetchStatus::Ok, "ok", Messages({"m1"}));
    EXPECT_EQ(ListOf(*service), Ids{"m1"});

    // With the history in, an unanswered page request times out to its caller.
    std::vector<tavrin::common::RequestStatus> statuses;
    service->GetMessages(10, "", "",
                         [&statuses](const std::shared_ptr<tavrin::chat::RoomChatService>&,
                                     const std::vector<std::shared_ptr<tavrin::chat::ChatMessage>>&,
                                     tavrin::common::RequestStatus status) { statuses.push_back(status); });
    Run();
    ASSERT_EQ(protocol_->Fetches().size(), 3u);
    // The same 15 s apply to a page request, but with the history received the time-out goes to
    // the caller and no new fetch follows.
    Advance(std::chrono::seconds(15));
    EXPECT_EQ(statuses, std::vector<tavrin::common::RequestStatus>{tavrin::common::RequestStatus::kTimeout});
    AnswerFetch(3, FetchStatus::Ok, "ok", Messages({"m2"}));
    EXPECT_EQ(statuses.size(), 1u) << "the late answer is dropped";
}

// The history fetches share one timer, which a page request made meanwhile cannot take: each attempt still
// times out 15 s after it was sent, not when a wait armed for an earlier attempt would have ended.
TEST_F(RoomChatServiceTest, EachFetchAttemptTimesOutFifteenSecondsAfterItWasSentOnWhicheverTimer) {
    roomService_->SetActiveRoom("room-a");
    const auto service = Create();
    Run();
    // Uses up 10 s of the first fetch's 15 s. If its wait carried over to the re-join's fetch,
    // that one would time out after only 5 s.
    Advance(std::chrono::seconds(10));
    AnswerFetch(1, FetchStatus::Ok, "ok", Messages({"m1"}));
    reJoined_->Trigger();
    Run();
    service->GetMessages(
        10, "", "",
        [](const std::shared_ptr<tavrin::chat::RoomChatService>&,
           const std::vector<std::shared_ptr<tavrin::chat::ChatMessage>>&, tavrin::common::RequestStatus) {});
    Run();
    ASSERT_EQ(protocol_->Fetches().size(), 3u);
    const auto created = timers_->GetCreatedTimers();
    // One timer serves the history fetches, and the page request, made while that one is in use,
    // gets the second.
    ASSERT_EQ(created.size(), 2u) << "the re-join's fetch reuses the first fetch's timer";
    for (const auto& timer : created) {
        EXPECT_EQ(timer.first, std::chrono::seconds(15));
    }
    // This passes the moment, 5 s in, at which the first fetch's wait would have ended, and stops
    // 1 ms short of the limit of both open fetches.
    Advance(std::chrono::milliseconds(14999));
    EXPECT_EQ(protocol_->Fetches().size(), 3u) << "no attempt timed out early";
    // Both requests were sent at the same moment and expire together, so the three fetches become
    // five.
    Advance(std::chrono::milliseconds(1));
    // Both time out before the re-join's history arrived, so both are tried again at once.
    EXPECT_EQ(protocol_->Fetches().size(), 5u);
}

TEST_F(RoomChatServiceTest, GetMessagesAsksForOnePageAndStopsRetryingAtItsMaximum) {
    using Status = tavrin::common::RequestStatus;
    struct Answer {
        std::vector<std::string> ids;
        Status status;
        std::string thread;
    };
    std::vector<Answer> answers;
    bool onDispatcher = false;
    const auto record = [&answers, &onDispatcher](const std::shared_ptr<tavrin::chat::RoomChatService>& service,
                                                  const std::vector<std::shared_ptr<tavrin::chat::ChatMessage>>& page,
                                                  Status status) {
        EXPECT_NE(service, nullptr);
        answers.push_back(Answer{IdsOf(page), status, onDispatcher ? "dispatcher" : "caller"});
    };
    const auto service = Create();
    // No Run comes before the checks, so the answer must have been given inside the call. The
    // callback still receives a valid service.
    service->GetMessages(10, "", "", record);
    ASSERT_EQ(answers.size(), 1u) << "no room: answered at once";
    EXPECT_EQ(answers[0].status, Status::kFailed);
    EXPECT_TRUE(answers[0].ids.empty());
    EXPECT_EQ(answers[0].thread, "caller");
    EXPECT_TRUE(protocol_->Fetches().empty());

    roomService_->SetActiveRoom("room-a");
    Run();
    AnswerFetch(1, FetchStatus::Ok, "ok", Messages({"m5", "m6"}));

    service->GetMessages(2, "m1", "m4", record);
    Run();
    ASSERT_EQ(protocol_->Fetches().size(), 2u);
    // A page request carries the caller's bounds and batch size and has no options, so unlike the
    // history fetch it does not subscribe to the room.
    const auto fetch = protocol_->Fetches()[1];
    EXPECT_EQ(fetch.after, boost::optional<std::string>("m1"));
    EXPECT_EQ(fetch.before, boost::optional<std::string>("m4"));
    EXPECT_EQ(fetch.batchSize, 2u);
    EXPECT_TRUE(fetch.options.empty());
    onDispatcher = true;
    AnswerFetch(2, FetchStatus::Ok, "ok", Messages({"m2", "m3"}));
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].ids, (Ids{"m2", "m3"}));
    EXPECT_EQ(answers[1].status, Status::kOk);
    EXPECT_EQ(ListOf(*service), (Ids{"m5", "m6"})) << "a page is not merged";

    // After the history, a failure reaches the caller at once.
    service->GetMessages(2, "", "", record);
    Run();
    // The history was received above, so this failure is not retried and its status comes from the
    // backend's word.
    AnswerFetch(3, FetchStatus::Failed, "not-found", {});
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].status, api::common::RequestStatusHelper::FromString("not-found"));

    // Before the history (a re-join is fetching), a page request retries, but at most five times, and then
    // reports the last failure. Its requests are told from the re-join's by their batch size.
    reJoined_->Trigger();
    Run();
    // Two page requests were made so far, fetches 2 and 3, so the attempts below bring the number
    // from 2 to 8.
    const size_t pagesBefore = PageFetches().size();
    service->GetMessages(2, "", "", record);
    Run();
    // Attempts 0 to 4 fail with "capacity" and are retried. Attempt 5 fails with another word,
    // which shows that the caller gets the last failure and not the first.
    for (size_t attempt = 0; attempt < 6; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto pages = PageFetches();
        ASSERT_EQ(pages.size(), pagesBefore + attempt + 1);
        // The newest page request is looked up each time because the re-join's fetch may time out
        // and be repeated while the delays pass, which shifts the numbers.
        AnswerFetch(pages.back(), FetchStatus::Failed, attempt < 5 ? "capacity" : "unauthorized", {});
        if (attempt < 5) {
            EXPECT_EQ(answers.size(), 3u);
            const auto delays = manual_->PendingDelays();
            // The one delay is the page request's own: the open history fetch leaves none, as its
            // time-outs are retried at once.
            ASSERT_EQ(delays.size(), 1u);
            Advance(delays[0] + std::chrono::milliseconds(1));
        }
    }
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[3].status, Status::kUnauthorized);
    // 60 s is the highest back-off ceiling, so a sixth retry would have come due by now.
    Advance(std::chrono::seconds(60));
    EXPECT_EQ(PageFetches().size(), pagesBefore + 6) << "no further attempt";

    // A page of a room that stopped being active before the attempt started.
    service->GetMessages(2, "", "", record);
    // The room changes after the call but before its step runs, so the request is answered with
    // kFailed instead of being sent for a room that was left.
    roomService_->SetActiveRoom("room-b");
    Run();
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[4].status, Status::kFailed);
}

TEST_F(RoomChatServiceTest, NothingIsDeliveredOnceTheServiceIsGone) {
    roomService_->SetActiveRoom("room-a");
    auto service = Create();
    Run();
    // Both callbacks count into one variable, so a single check at the end covers the page request
    // and the send.
    int answers = 0;
    service->GetMessages(2, "", "",
                         [&answers](const std::shared_ptr<tavrin::chat::RoomChatService>&,
                                    const std::vector<std::shared_ptr<tavrin::chat::ChatMessage>>&,
                                    tavrin::common::RequestStatus) { ++answers; });
    service->SendMessageToRoom("hi", [&answers](tavrin::common::RequestStatus, const std::string&) { ++answers; });
    Run();
    ASSERT_EQ(protocol_->Fetches().size(), 2u);
    ASSERT_EQ(protocol_->Sends().size(), 1u);
    // Neither the open requests nor the listeners and timers may keep the service alive: releasing
    // the test's reference has to destroy it at once.
    const std::weak_ptr<ChatService> weak = service;
    service.reset();
    EXPECT_TRUE(weak.expired());
    // The recorded callbacks are called directly, followed by an event and a re-join, so each way
    // back into the service is tried after its end.
    protocol_->Fetches()[1].callback(FetchStatus::Ok, "ok", Messages({"m1"}));
    protocol_->Sends()[0].callback(FetchStatus::Ok, "ok", "");
    protocol_->Push("room-a", Messages({"m2"}));
    reJoined_->Trigger();
    // 20 s passes both the send's limit of 10 s and the fetch's of 15 s, so a time-out would have
    // been reported by now.
    Advance(std::chrono::seconds(20));
    EXPECT_EQ(answers, 0);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
