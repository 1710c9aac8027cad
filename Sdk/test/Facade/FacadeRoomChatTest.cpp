/*
 * Drives room creation, joining and chat through the facade's wrappers against the embedded
 * backend, with two members on separate Room Express objects. Each request gets a local recorder,
 * and the helper blocks until the first answer or a 25 second limit, so the steps run one after
 * another. A subscription per member replaces that member's copy of the chat list on each change,
 * and the test waits on this copy. The room must exist before the joins, and both members have
 * joined with chat enabled before the first message, so both lists can be compared with the whole
 * conversation.
 */
#include "Sdk/Facade/TavrinChatMessageWrapper.h"
#include "Sdk/Facade/TavrinChatUserWrapper.h"
#include "Sdk/Facade/TavrinDisposable.h"
#include "Sdk/Facade/TavrinImmutableRoomWrapper.h"
#include "Sdk/Facade/TavrinJoinRoomOptionsBuilder.h"
#include "Sdk/Facade/TavrinObservableChatMessagesWrapper.h"
#include "Sdk/Facade/TavrinObservableChatUserWrapper.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinRoomChatServiceFactory.h"
#include "Sdk/Facade/TavrinRoomChatServiceWrapper.h"
#include "Sdk/Facade/TavrinRoomExpressFactory.h"
#include "Sdk/Facade/TavrinRoomExpressWrapper.h"
#include "Sdk/Facade/TavrinRoomOptionsBuilder.h"
#include "Sdk/Facade/TavrinRoomServiceFactory.h"
#include "Sdk/Facade/TavrinRoomServiceWrapper.h"

#include "../RoomExpress/RoomExpressFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

// What one facade function received: the statuses and objects of its calls, in order.
template <typename Handle>
class FacadeRoomChatAnswers {
public:
    // Status and object are added under one lock, so a waiting thread that sees the status also
    // finds its object.
    void Record(TavrinRequestStatus status, std::shared_ptr<Handle> handle) {
        std::lock_guard<std::mutex> lock(mutex_);
        statuses_.push_back(status);
        handles_.push_back(std::move(handle));
    }
    // The status and object of the first call, once it came.
    bool Wait(TavrinRequestStatus* status, std::shared_ptr<Handle>* handle) {
        // The lock is taken anew for each check and released in between; holding it across the
        // wait would block Record and the answer could not arrive.
        if (!tavrin::test::WaitUntil(
                [&] {
                    std::lock_guard<std::mutex> lock(mutex_);
                    return !statuses_.empty();
                },
                std::chrono::seconds(25))) {
            return false;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        *status = statuses_.front();
        if (handle != nullptr) {
            *handle = handles_.front();
        }
        // Drops the recorder's references so that the caller alone decides how long the object
        // lives. The statuses stay, so an object can be taken from one recorder just once: a
        // second Wait would find a status but no handle.
        handles_.clear();
        return true;
    }

private:
    std::mutex mutex_;
    std::vector<TavrinRequestStatus> statuses_;
    std::vector<std::shared_ptr<Handle>> handles_;
};

// One member of the room, held through the public interface only.
struct FacadeRoomChatMember {
    std::shared_ptr<TavrinRoomExpressWrapper> roomExpress;
    std::string sessionId;
    std::shared_ptr<TavrinRoomServiceWrapper> roomService;
    std::shared_ptr<TavrinRoomChatServiceWrapper> chat;
    std::shared_ptr<TavrinDisposable> subscription;

    // Guards `texts` and `senders`, which the chat subscription writes while the test reads them.
    // The getters return copies, so no reference outlives the lock.
    std::mutex mutex;
    // The chat list as the last change gave it: each message's text and sender.
    std::vector<std::string> texts;
    std::vector<std::string> senders;

    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(mutex);
        return texts;
    }
    std::vector<std::string> Senders() {
        std::lock_guard<std::mutex> lock(mutex);
        return senders;
    }
};

// Two members of a chat room of the embedded backend, each over a Room Express object of its own, that
// join, chat and read the chat through the public interface.
class FacadeRoomChatTest : public sdk::test::RoomExpressFixture {
protected:
    void TearDown() override {
        // The subscription goes first because its observer writes into the member through a raw
        // pointer. The rest is released in the reverse order of creation, before the fixture
        // itself is torn down.
        for (auto& member : members_) {
            member->subscription.reset();
            member->chat.reset();
            member->roomService.reset();
            member->roomExpress.reset();
        }
        members_.clear();
        RoomExpressFixture::TearDown();
    }

    std::shared_ptr<FacadeRoomChatMember> NewMember() {
        auto member = std::make_shared<FacadeRoomChatMember>();
        const auto core = NewRoomExpress();
        // Taken from the core object because the test later compares it with the session id that
        // the facade reports for each message's sender.
        member->sessionId = SessionIdOf(core);
        member->roomExpress = std::make_shared<TavrinRoomExpressWrapper>(core);
        members_.push_back(member);
        return member;
    }

    static void CreateChatRoom(FacadeRoomChatMember& member, const std::string& alias) {
        auto options = TavrinRoomServiceFactory::createRoomOptionsBuilder();
        options->withName(std::string("Chat"))->withAlias(alias)->withType(TavrinRoomType::MultiPartyChat);
        FacadeRoomChatAnswers<TavrinImmutableRoomWrapper> created;
        member.roomExpress->createRoom(
            options->buildRoomOptions(),
            [&created](TavrinRequestStatus status, const std::shared_ptr<TavrinImmutableRoomWrapper>& room) {
                created.Record(status, room);
            });
        TavrinRequestStatus status = TavrinRequestStatus::NotReady;
        // The room object is not needed, so null is passed for it. A failed ASSERT leaves just
        // this helper, which is why the test checks HasFatalFailure() after its setup calls.
        ASSERT_TRUE(created.Wait(&status, nullptr));
        ASSERT_EQ(status, TavrinRequestStatus::Ok);
    }

    // Joins the room, starts its chat and follows the chat list.
    static void JoinAndChat(FacadeRoomChatMember& member, const std::string& alias, const std::string& screenName) {
        auto join = TavrinRoomExpressFactory::createJoinRoomOptionsBuilder();
        join->withRoomAlias(alias)->withScreenName(screenName)->withRole(TavrinMemberRole::Participant);
        FacadeRoomChatAnswers<TavrinRoomServiceWrapper> joined;
        member.roomExpress->joinRoom(
            join->buildJoinRoomOptions(),
            [&joined](TavrinRequestStatus status, const std::shared_ptr<TavrinRoomServiceWrapper>& roomService) {
                joined.Record(status, roomService);
            });
        TavrinRequestStatus status = TavrinRequestStatus::NotReady;
        ASSERT_TRUE(joined.Wait(&status, &member.roomService));
        ASSERT_EQ(status, TavrinRequestStatus::Ok);
        ASSERT_NE(member.roomService, nullptr);

        member.chat = TavrinRoomChatServiceFactory::createRoomChatService(member.roomService);
        ASSERT_NE(member.chat, nullptr);
        // A raw pointer, so that the member does not own itself through its own subscription;
        // `members_` keeps the member alive until TearDown.
        FacadeRoomChatMember* raw = &member;
        member.subscription = member.chat->getObservableChatMessages()->subscribe(
            [raw](const TavrinObservableChange<std::vector<std::shared_ptr<TavrinChatMessageWrapper>>>& change) {
                // Both lists are built from the complete value before the lock is taken and then
                // replaced together, so text and sender at one index belong to the same message.
                // The placeholders keep the lengths equal and show up in a failed comparison.
                std::vector<std::string> texts;
                std::vector<std::string> senders;
                for (const auto& message : change.value()) {
                    texts.push_back(message->getObservableMessage()->getValue().value_or("<not UTF-8>"));
                    const auto from = message->getObservableFrom()->getValue();
                    senders.push_back(from ? from->getSessionId().value_or("<not UTF-8>") : "<nobody>");
                }
                std::lock_guard<std::mutex> lock(raw->mutex);
                raw->texts = std::move(texts);
                raw->senders = std::move(senders);
            });
        const auto enabled = member.chat->getObservableChatEnabled();
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return enabled->getValue() == std::optional<bool>(true); },
                                            std::chrono::seconds(25)));
    }

    static TavrinRequestStatus Send(FacadeRoomChatMember& member, const std::string& text) {
        FacadeRoomChatAnswers<TavrinString> sent;
        member.chat->sendMessageToRoom(text, [&sent](TavrinRequestStatus status, const TavrinString& reason) {
            sent.Record(status, std::make_shared<TavrinString>(reason));
        });
        // Without an answer this value is returned as it stands, so the caller's comparison with
        // Ok fails too.
        TavrinRequestStatus status = TavrinRequestStatus::NotReady;
        std::shared_ptr<TavrinString> echoed;
        EXPECT_TRUE(sent.Wait(&status, &echoed)) << "no outcome for " << text;
        // A taken message comes with no reason.
        if (status == TavrinRequestStatus::Ok) {
            EXPECT_EQ(echoed ? *echoed : std::nullopt, TavrinString(std::string()));
        }
        return status;
    }

    // Waits for at least `count` messages and looks at no content. A surplus message thus ends the
    // wait and is caught by the comparison of the lists afterwards.
    static bool SeesAll(FacadeRoomChatMember& member, size_t count) {
        return tavrin::test::WaitUntil([&] { return member.Texts().size() >= count; }, std::chrono::seconds(25));
    }

    std::vector<std::shared_ptr<FacadeRoomChatMember>> members_;
};

TEST_F(FacadeRoomChatTest, TwoMembersSeeEachOthersMessagesInTheOrderTheyWereSent) {
    const auto ann = NewMember();
    const auto bob = NewMember();
    const std::string alias = UniqueAlias();
    CreateChatRoom(*ann, alias);
    JoinAndChat(*ann, alias, "ann");
    JoinAndChat(*bob, alias, "bob");
    ASSERT_FALSE(HasFatalFailure());

    std::vector<std::string> said;
    std::vector<std::string> speakers;
    // A message is added to the expected lists after the backend has taken it, and Send waits for
    // that outcome, so `said` follows the order of acceptance across both members.
    const auto say = [&](FacadeRoomChatMember& member, const std::string& text) {
        ASSERT_EQ(Send(member, text), TavrinRequestStatus::Ok) << text;
        said.push_back(text);
        speakers.push_back(member.sessionId);
    };
    // Non-ASCII text crosses as UTF-8 both ways.
    for (const char* text : {"hello", "from", "ann", "caf\xc3\xa9"}) {
        say(*ann, text);
    }
    // Bob answers only after the first four messages have reached him.
    ASSERT_TRUE(SeesAll(*bob, said.size()));
    say(*bob, "hi");
    // Ann has sent the same text before, so the texts alone cannot tell the third message from the
    // sixth; the list of senders does. It should read ann four times, bob twice, then ann, seven
    // entries in all.
    say(*bob, "ann");
    say(*ann, "bye");
    for (const auto& member : {ann, bob}) {
        SCOPED_TRACE(member->sessionId);
        ASSERT_TRUE(SeesAll(*member, said.size()));
        EXPECT_EQ(member->Texts(), said);
        EXPECT_EQ(member->Senders(), speakers);
    }
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
