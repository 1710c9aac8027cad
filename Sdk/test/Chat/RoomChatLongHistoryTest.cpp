#include "ChatServiceFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using LongHistoryStatus = api::protocol::RequestStatus;

std::string LongHistoryId(int n) {
    char text[16];
    std::snprintf(text, sizeof(text), "m%04d", n);
    return text;
}

// A history longer than the list, fetched after a re-join into a full list: what the list, the
// announcements and the held messages show does not depend on when anyone follows the announcements.
class RoomChatLongHistoryTest : public ChatServiceFixture {
protected:
    struct Follower {
        std::vector<std::string> ids;
        std::unique_ptr<tavrin::common::Disposable> subscription;
    };

    static std::vector<api::protocol::ChatMessageData> LongHistoryPage(int first, int last) {
        std::vector<api::protocol::ChatMessageData> page;
        for (int n = first; n <= last; ++n) {
            page.push_back(Message(LongHistoryId(n)));
        }
        return page;
    }

    static void Follow(const ChatService& service, Follower* follower) {
        follower->subscription = service.GetObservableLastChatMessage()->Subscribe(
            [follower](const tavrin::common::ObservableChange<std::shared_ptr<tavrin::chat::ChatMessage>>& change) {
                follower->ids.push_back(change.value->GetMessageId());
            });
    }
};

TEST_F(RoomChatLongHistoryTest, AFullListMergesA500MessageHistoryTheSameWhoeverFollows) {
    enum class Following { kNobody, kThroughout, kFromBeforeTheAnswer, kFromAfterTheAnswer, kUntilBeforeTheAnswer };
    struct Case {
        const char* name;
        Following following;
        size_t announced;
    };
    const std::vector<Case> cases = {
        {"nobody follows", Following::kNobody, 0},
        {"a follower throughout", Following::kThroughout, 449},
        // The page came in unfollowed, but the merge runs once someone follows.
        {"a follower from between the answer and the merge", Following::kFromAfterTheAnswer, 449},
        {"a follower from before the answer", Following::kFromBeforeTheAnswer, 449},
        {"a follower gone before the answer", Following::kUntilBeforeTheAnswer, 0},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        roomService_->SetActiveRoom("");
        Run();
        roomService_->SetActiveRoom("room-a");
        const auto service = Create();
        Follower follower;
        if (item.following == Following::kThroughout || item.following == Following::kUntilBeforeTheAnswer) {
            Follow(*service, &follower);
        }
        Run();
        const size_t first = protocol_->Fetches().size();
        AnswerFetch(first, LongHistoryStatus::Ok, "ok", LongHistoryPage(1, 200));
        ASSERT_EQ(ListOf(*service).size(), 200u);
        // Held messages the application keeps: one the new history repeats with another text, one it does not.
        const auto held = service->GetObservableChatMessages()->GetValue();
        const auto repeated = *std::next(held.begin(), 149);
        const auto oldest = held.front();
        ASSERT_EQ(repeated->GetMessageId(), LongHistoryId(150));
        follower.ids.clear();

        reJoined_->Trigger();
        Run();
        ASSERT_EQ(protocol_->Fetches().size(), first + 1);
        if (item.following == Following::kFromBeforeTheAnswer) {
            Follow(*service, &follower);
        }
        if (item.following == Following::kUntilBeforeTheAnswer) {
            follower.subscription.reset();
        }
        auto page = LongHistoryPage(150, 649);
        page.front() = Message(LongHistoryId(150), "text/plain", "edited");
        protocol_->Fetches()[first].callback(LongHistoryStatus::Ok, "ok", page);
        if (item.following == Following::kFromAfterTheAnswer) {
            Follow(*service, &follower);
        }
        Run();

        const auto list = ListOf(*service);
        ASSERT_EQ(list.size(), 200u);
        EXPECT_EQ(list.front(), LongHistoryId(450));
        EXPECT_EQ(list.back(), LongHistoryId(649));
        // Every message the merge added (all but the 51 repeated ones) was announced in page order, whether it
        // stayed or not.
        ASSERT_EQ(follower.ids.size(), item.announced);
        if (item.announced > 0) {
            EXPECT_EQ(follower.ids.front(), LongHistoryId(201));
            EXPECT_EQ(follower.ids.back(), LongHistoryId(649));
        }
        // The repeated message was updated in place, though it left the list; the other is unchanged.
        EXPECT_EQ(repeated->GetObservableMessage()->GetValue(), "edited");
        EXPECT_EQ(oldest->GetObservableMessage()->GetValue(), "hello");
    }
}

// Pages out of order, or with held event messages to merge, are merged whole.
TEST_F(RoomChatLongHistoryTest, UnorderedPagesAndHeldEventsMergeEveryMessage) {
    roomService_->SetActiveRoom("room-a");
    const auto service = Create();
    Run();
    auto page = LongHistoryPage(1, 300);
    std::swap(page[0], page[299]);
    protocol_->Fetches()[0].callback(LongHistoryStatus::Ok, "ok", page);
    Run();
    // m0300 came first: everything older than it is skipped as before the history.
    EXPECT_EQ(ListOf(*service), (Ids{LongHistoryId(300)}));

    reJoined_->Trigger();
    Run();
    protocol_->Push("room-a", {Message(LongHistoryId(700))});
    Run();
    AnswerFetch(2, LongHistoryStatus::Ok, "ok", LongHistoryPage(301, 600));
    const auto list = ListOf(*service);
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list.front(), LongHistoryId(402));
    EXPECT_EQ(list.back(), LongHistoryId(700));
}

// A long history that ends with a message older than the newest ones is merged as a whole: the late one
// still finds its place among messages the list drops afterwards, and is announced.
TEST_F(RoomChatLongHistoryTest, ALateOlderMessageAfterALongHistoryIsPlacedAndAnnounced) {
    roomService_->SetActiveRoom("room-a");
    const auto service = Create();
    Follower follower;
    Follow(*service, &follower);
    Run();
    AnswerFetch(1, LongHistoryStatus::Ok, "ok", LongHistoryPage(1, 200));
    ASSERT_EQ(ListOf(*service).size(), 200u);
    follower.ids.clear();

    reJoined_->Trigger();
    Run();
    std::vector<api::protocol::ChatMessageData> page;
    for (int n = 202; n <= 700; n += 2) {
        page.push_back(Message(LongHistoryId(n)));
    }
    page.push_back(Message(LongHistoryId(203)));
    AnswerFetch(2, LongHistoryStatus::Ok, "ok", page);

    ASSERT_EQ(follower.ids.size(), page.size());
    EXPECT_EQ(follower.ids.back(), LongHistoryId(203));
    const auto list = ListOf(*service);
    ASSERT_EQ(list.size(), 200u);
    EXPECT_EQ(list.front(), LongHistoryId(302));
    EXPECT_EQ(list.back(), LongHistoryId(700));
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
