/*
 * Drives the sending side of the chat service against a protocol that records requests and lets
 * the test play the backend. A test calls SendMessageToRoom, Run lets the service's dispatcher
 * work, and AnswerSend answers a recorded send by number. What the service reports to its caller
 * collects in outcomes_, while waiting retries show up as delays of the manual dispatcher. SetUp
 * leaves the history fetch of room-a unanswered, and that is the state in which a "not-a-member"
 * failure is retried.
 */
#include "ChatServiceFixture.h"

#include "Sdk/Api/Common/RequestStatusHelper.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <boost/optional/optional_io.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using SendStatus = api::protocol::RequestStatus;
using SendOutcome = tavrin::common::RequestStatus;

class RoomChatSendingTest : public ChatServiceFixture {
protected:
    struct Outcome {
        SendOutcome status;
        std::string text;
    };

    // Run makes the service take up room-a and send its history fetch. That fetch stays open until
    // a test calls ReceiveHistory.
    void SetUp() override {
        roomService_->SetActiveRoom("room-a");
        service_ = Create();
        Run();
    }

    // Each report appends one entry, so the size of outcomes_ also shows whether a callback ran
    // twice or not at all.
    tavrin::chat::RoomChatService::SendMessageToRoomCallback Record() {
        return [this](SendOutcome status, const std::string& text) { outcomes_.push_back(Outcome{status, text}); };
    }

    // Answers the n-th send (1-based) and runs what the answer starts.
    void AnswerSend(size_t n, SendStatus status, const std::string& text) {
        // The local list keeps the callback alive while Run may add further sends. A failed ASSERT
        // leaves only this helper, so the calling test carries on after it.
        const auto sends = protocol_->Sends();
        ASSERT_GE(sends.size(), n);
        sends[n - 1].callback(status, text, "");
        Run();
    }

    // Delivers the room's history, after which the backend knows the member.
    void ReceiveHistory() {
        ASSERT_FALSE(protocol_->Fetches().empty());
        // Fetch 1 is the one SetUp caused. An empty page is enough to count as received history.
        AnswerFetch(1, SendStatus::Ok, "ok", {});
    }

    std::shared_ptr<ChatService> service_;
    std::vector<Outcome> outcomes_;
};

TEST_F(RoomChatSendingTest, SendsTheTextWithTheSelfMembersDetailsToTheActiveRoom) {
    struct Case {
        const char* name;
        boost::optional<std::string> mimeType;
        std::string sentMimeType;
    };
    // The MIME type is sent as given, whether or not the service shows messages of that type.
    const std::vector<Case> cases{
        {"default", boost::none, "text/plain"},
        {"another type", std::string("application/json"), "application/json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = protocol_->Sends().size();
        // The name changes before each send, so details remembered from the service's creation
        // would fail the comparison below.
        roomService_->self->screenName->SetValue(c.name);
        if (c.mimeType) {
            service_->SendMessageToRoom("hello", *c.mimeType, Record());
        } else {
            service_->SendMessageToRoom("hello", Record());
        }
        EXPECT_EQ(protocol_->Sends().size(), before) << "sent from the service's dispatcher";
        Run();
        ASSERT_EQ(protocol_->Sends().size(), before + 1);
        const auto sent = protocol_->Sends().back();
        EXPECT_EQ(sent.roomId, "room-a");
        EXPECT_EQ(sent.message.MessageId, "");
        // The two unset times differ: the timestamp is the minimum time point, the deletion time a
        // default-constructed one.
        EXPECT_EQ(sent.message.Timestamp, api::common::SystemTimePoint::min());
        EXPECT_EQ(sent.message.DeletedTimestamp, api::common::SystemTimePoint());
        EXPECT_EQ(sent.message.From.SessionId, boost::optional<std::string>("self-session"));
        EXPECT_EQ(sent.message.From.ScreenName, c.name) << "the details as they are when sending";
        EXPECT_EQ(sent.message.From.Role, tavrin::room::MemberRole::Presenter);
        EXPECT_EQ(sent.message.From.LastUpdate, roomService_->self->lastUpdate->GetValue());
        EXPECT_EQ(sent.message.Message, "hello");
        EXPECT_EQ(sent.message.MimeType, c.sentMimeType);
        AnswerSend(before + 1, SendStatus::Ok, "ok");
        ASSERT_EQ(outcomes_.size(), before + 1);
        EXPECT_EQ(outcomes_.back().status, SendOutcome::kOk);
        // On success the caller gets an empty text, not the backend's "ok".
        EXPECT_EQ(outcomes_.back().text, "");
    }
    // Without a callback the message still goes.
    service_->SendMessageToRoom("quiet", nullptr);
    Run();
    // Two sends from the cases above and the one without a callback.
    ASSERT_EQ(protocol_->Sends().size(), 3u);
    AnswerSend(3, SendStatus::Ok, "ok");
}

TEST_F(RoomChatSendingTest, NotAMemberIsRetriedFiveTimesWithBackOffBeforeTheHistory) {
    tavrin::test::ExpectedDebugAssertions unknownWord;
    service_->SendMessageToRoom("hello", Record());
    Run();
    const std::vector<int64_t> ceilings{3000, 6000, 12000, 24000, 48000};
    // Retry 0 answers send 1, waits at most 3000 ms and leads to send 2; retry 4 answers send 5,
    // waits at most 48000 ms and leads to send 6.
    for (size_t retry = 0; retry < ceilings.size(); ++retry) {
        SCOPED_TRACE(retry);
        AnswerSend(retry + 1, SendStatus::Failed, "not-a-member");
        EXPECT_TRUE(outcomes_.empty());
        const auto delays = manual_->PendingDelays();
        ASSERT_EQ(delays.size(), 1u);
        EXPECT_LE(delays[0].count(), ceilings[retry]) << "the ceiling itself when a draw near 1 is rounded";
        // The delay is random below its ceiling, so it is read from the dispatcher; one
        // millisecond more makes sure the wait is over.
        Advance(delays[0] + std::chrono::milliseconds(1));
        ASSERT_EQ(protocol_->Sends().size(), retry + 2);
        EXPECT_EQ(protocol_->Sends().back().roomId, "room-a");
    }
    // Send 6 is the first attempt plus five retries, so this failure goes to the caller and leaves
    // no delay behind.
    AnswerSend(6, SendStatus::Failed, "not-a-member");
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_EQ(outcomes_[0].status, api::common::RequestStatusHelper::FromString("not-a-member"));
    EXPECT_EQ(outcomes_[0].text, "not-a-member");
    EXPECT_TRUE(manual_->PendingDelays().empty());
}

TEST_F(RoomChatSendingTest, WhatIsNotRetriedIsReportedAtOnce) {
    tavrin::test::ExpectedDebugAssertions unknownWords;
    struct Case {
        const char* name;
        bool historyReceived;
        SendStatus status;
        std::string text;
        SendOutcome expected;
    };
    const std::vector<Case> cases{
        {"not-a-member once the history is in", true, SendStatus::Failed, "not-a-member",
         api::common::RequestStatusHelper::FromString("not-a-member")},
        {"another failure", false, SendStatus::Failed, "capacity", SendOutcome::kCapacity},
        {"the protocol's own refusal", false, SendStatus::Failed, "valid-room-required",
         api::common::RequestStatusHelper::FromString("valid-room-required")},
        // A failure is a failure, whatever its text says.
        {"a failure that reads as success", false, SendStatus::Failed, "OK", SendOutcome::kFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.historyReceived) {
            ReceiveHistory();
        }
        // Without the earlier cases' reports, outcomes_[0] is this case's own.
        outcomes_.clear();
        // AnswerSend counts from 1 over the whole test, so the four cases answer sends 1 to 4.
        const size_t n = protocol_->Sends().size() + 1;
        service_->SendMessageToRoom("hello", Record());
        Run();
        AnswerSend(n, c.status, c.text);
        ASSERT_EQ(outcomes_.size(), 1u);
        EXPECT_EQ(outcomes_[0].status, c.expected);
        EXPECT_EQ(outcomes_[0].text, c.text);
        EXPECT_TRUE(manual_->PendingDelays().empty());
    }
}

TEST_F(RoomChatSendingTest, ARetryAlreadyScheduledGoesToItsRoomAndTheNextFailureIsFinal) {
    tavrin::test::ExpectedDebugAssertions unknownWord;
    service_->SendMessageToRoom("hello", Record());
    Run();
    AnswerSend(1, SendStatus::Failed, "not-a-member");
    // The room changes while the retry waits. The retry keeps the room it was first sent to, as
    // the check for room-a below shows.
    roomService_->SetActiveRoom("room-b");
    Run();
    const auto delays = manual_->PendingDelays();
    ASSERT_EQ(delays.size(), 1u);
    Advance(delays[0] + std::chrono::milliseconds(1));
    ASSERT_EQ(protocol_->Sends().size(), 2u);
    EXPECT_EQ(protocol_->Sends()[1].roomId, "room-a");
    // Only one retry has been used, yet this failure is reported: room-a is no longer the active
    // room, while a message to a room that stays active gets five.
    AnswerSend(2, SendStatus::Failed, "not-a-member");
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_EQ(outcomes_[0].text, "not-a-member");
}

TEST_F(RoomChatSendingTest, NoRoomIsGoneAndNoAnswerTimesOutAfterTenSeconds) {
    service_->SendMessageToRoom("hello", Record());
    Run();
    // The newest timer belongs to the send, since the history fetch was started earlier, in SetUp.
    EXPECT_EQ(timers_->GetCreatedTimers().back().first, std::chrono::seconds(10));
    // 9999 ms brings no report and one more millisecond does, which pins the limit at exactly 10
    // s.
    Advance(std::chrono::milliseconds(9999));
    EXPECT_TRUE(outcomes_.empty());
    Advance(std::chrono::milliseconds(1));
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_EQ(outcomes_[0].status, SendOutcome::kTimeout);
    EXPECT_EQ(outcomes_[0].text, "client-timeout");
    AnswerSend(1, SendStatus::Ok, "ok");
    EXPECT_EQ(outcomes_.size(), 1u) << "the late answer is dropped";
    EXPECT_EQ(protocol_->Sends().size(), 1u) << "a time-out is not retried";

    roomService_->SetActiveRoom("");
    Run();
    service_->SendMessageToRoom("hello", Record());
    Run();
    ASSERT_EQ(outcomes_.size(), 2u);
    EXPECT_EQ(outcomes_[1].status, SendOutcome::kGone);
    EXPECT_EQ(outcomes_[1].text, "No active room");
    // The count is still that of the first message: without a room the second one never reaches
    // the protocol.
    EXPECT_EQ(protocol_->Sends().size(), 1u);
}

TEST_F(RoomChatSendingTest, AFullQueueIsReportedRatherThanDropped) {
    manual_->refuses = true;
    service_->SendMessageToRoom("hello", Record());
    // No Run comes before this check, so the refusal is reported from inside the call itself.
    ASSERT_EQ(outcomes_.size(), 1u);
    EXPECT_EQ(outcomes_[0].status, SendOutcome::kCapacity);
    std::vector<SendOutcome> pages;
    // A page request takes the same way out: its callback gets kCapacity before GetMessages
    // returns.
    service_->GetMessages(5, "", "",
                          [&pages](const std::shared_ptr<tavrin::chat::RoomChatService>&,
                                   const std::vector<std::shared_ptr<tavrin::chat::ChatMessage>>&,
                                   SendOutcome status) { pages.push_back(status); });
    EXPECT_EQ(pages, std::vector<SendOutcome>{SendOutcome::kCapacity});
    manual_->refuses = false;
    EXPECT_TRUE(protocol_->Sends().empty());
}

TEST_F(RoomChatSendingTest, ReleasedWithARetryPendingItCallsNoOne) {
    tavrin::test::ExpectedDebugAssertions unknownWord;
    service_->SendMessageToRoom("hello", Record());
    Run();
    AnswerSend(1, SendStatus::Failed, "not-a-member");
    ASSERT_EQ(manual_->PendingDelays().size(), 1u);
    // This drops the fixture's reference while the retry is still waiting in the dispatcher.
    service_.reset();
    // 61 s is well past the first retry's ceiling of 3 s, so the waiting step has come due and
    // must have found no service.
    Advance(std::chrono::seconds(61));
    EXPECT_EQ(protocol_->Sends().size(), 1u);
    EXPECT_TRUE(outcomes_.empty());
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
