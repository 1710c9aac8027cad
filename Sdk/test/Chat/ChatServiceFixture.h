/*
 * Runs a real room chat service against fake surroundings, with the test deciding when anything
 * happens. Requests of the service end up as records in the protocol fake, and the test answers
 * them by calling the stored callback or pushes conversation events itself. Work that the service
 * puts on its dispatcher waits until Run or Advance is called, so a test acts, runs the queue and
 * then reads the message list or the recorded requests. The clocks, factories and fakes are shared
 * by the services a test creates.
 */
#pragma once

#include "../Support/ManualDispatcherWithDelay.h"
#include "FakeProtocol.h"
#include "FakeRoomServices.h"

#include "Api/Chat/RoomChatService.h"
#include "Api/Protocol/ChatMessageData.h"

#include "Sdk/Room/Member.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Random/RandomNumberGeneratorFactory.h"
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <boost/none.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// A protocol client that keeps the chat requests it is given, for the test to answer.
class ChatRequestProtocol : public FakeProtocol {
public:
    // Holds copies of the arguments, since they arrive as references that may be gone by the time
    // the test looks at them. The callback is kept to be called later, and keeping it is what
    // leaves the request open.
    struct Fetch {
        std::string roomId;
        boost::optional<std::string> after;
        boost::optional<std::string> before;
        uint64_t batchSize;
        std::vector<std::string> mimeTypes;
        std::vector<api::protocol::RoomConversationOption> options;
        api::protocol::FetchRoomConversationCallback callback;
    };
    struct Send {
        std::string roomId;
        api::protocol::ChatMessageData message;
        api::protocol::StatusCallback callback;
    };

    void FetchRoomConversation(const std::string& roomId, const boost::optional<std::string>& after,
                               const boost::optional<std::string>& before, uint64_t batchSize,
                               const std::vector<std::string>& mimeTypes,
                               const std::vector<api::protocol::RoomConversationOption>& options,
                               const api::protocol::FetchRoomConversationCallback& callback) override {
        std::lock_guard<std::mutex> lock(mutex_);
        fetches_.push_back(Fetch{roomId, after, before, batchSize, mimeTypes, options, callback});
    }
    void SendMessageToRoom(const std::string& roomId, const api::protocol::ChatMessageData& message,
                           const api::protocol::StatusCallback& callback) override {
        std::lock_guard<std::mutex> lock(mutex_);
        sends_.push_back(Send{roomId, message, callback});
    }

    // Returns a copy, so that the test can call a stored callback without holding the mutex. A
    // callback may lead to another request, which locks the same mutex and appends to the same
    // vector; under the lock that would hang, and a reference into the vector could become
    // invalid.
    std::vector<Fetch> Fetches() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return fetches_;
    }
    std::vector<Send> Sends() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sends_;
    }

    // Pushes a conversation event as the backend connection's thread would.
    void Push(const std::string& roomId, const std::vector<api::protocol::ChatMessageData>& messages,
              api::protocol::RoomConversationEventType type = api::protocol::RoomConversationEventType::Message) {
        api::protocol::RoomConversationEventData event;
        event.SessionId = "session";
        event.RoomId = roomId;
        event.EventType = type;
        event.ChatMessages = messages;
        GetRoomConversationEvent()->Trigger(*this, event);
    }

private:
    // Mutable so that the const getters can lock it too. It guards both request lists, as requests
    // and test code may come from different threads.
    mutable std::mutex mutex_;
    std::vector<Fetch> fetches_;
    std::vector<Send> sends_;
};

// The client's own member, with the details a sent message carries.
class ChatSelfMember : public tavrin::room::Member {
public:
    std::string GetSessionId() const override { return "self-session"; }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberState>> GetObservableState() const override {
        return nullptr;
    }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableScreenName() const override {
        return screenName;
    }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::MemberRole>> GetObservableRole() const override {
        return role;
    }
    std::shared_ptr<tavrin::common::Observable<Streams>> GetObservableStreams() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<TimePoint>> GetObservableLastUpdate() const override {
        return lastUpdate;
    }
    void CommitChanges(const CommitCallback&) override {}
    void Reload() override {}

    const std::shared_ptr<api::common::HotObservableProperty<std::string>> screenName =
        api::common::HotObservableProperty<std::string>::CreateHotObservableProperty("Ann");
    const std::shared_ptr<api::common::HotObservableProperty<tavrin::room::MemberRole>> role =
        api::common::HotObservableProperty<tavrin::room::MemberRole>::CreateHotObservableProperty(
            tavrin::room::MemberRole::Presenter);
    // 1600000000 seconds after the epoch, which is 13 September 2020, 12:26:40 UTC.
    const std::shared_ptr<api::common::HotObservableProperty<TimePoint>> lastUpdate =
        api::common::HotObservableProperty<TimePoint>::CreateHotObservableProperty(
            TimePoint(std::chrono::microseconds(1600000000000000)));
};

class ChatRoomService : public FakeSdkRoomService {
public:
    using FakeSdkRoomService::FakeSdkRoomService;
    std::shared_ptr<tavrin::room::Member> GetSelf() const override { return self; }

    const std::shared_ptr<ChatSelfMember> self = std::make_shared<ChatSelfMember>();
};

// A chat service whose dispatcher and timers run only when the test moves them: the dispatcher's queue
// and delays on one fake clock, the request time-outs on another, advanced together.
class ChatServiceFixture : public ::testing::Test {
protected:
    using ChatService = api::chat::RoomChatService;
    using Ids = std::vector<std::string>;

    // Each call makes a new service on the same protocol, room, dispatcher and timers. Two
    // services in one test therefore record their requests in the same lists and are driven by the
    // same Run and Advance.
    std::shared_ptr<ChatService> Create(const std::unordered_set<std::string>& mimeTypes = {"text/plain"}) {
        return ChatService::CreateRoomChatService(
            100, roomService_, reJoined_, protocol_, dispatcher_, properties_, observables_,
            std::make_shared<const network::BackoffDelayCalculatorFactory>(
                std::make_shared<random::RandomNumberGeneratorFactory>()),
            timers_, std::make_shared<logging::Logger>("", boost::none, false), mimeTypes);
    }

    // Runs what is queued without being told to move any clock, so delayed work that is not yet
    // due needs Advance.
    void Run() { manual_->RunQueued(); }

    // Moves both clocks in steps of a millisecond.
    void Advance(std::chrono::milliseconds duration) {
        // Work that is already waiting runs before time moves, so delays and time-outs it starts
        // are counted from the current time. With a duration of zero this is all that happens.
        Run();
        for (auto step = std::chrono::milliseconds(0); step < duration; step += std::chrono::milliseconds(1)) {
            // Timers go first in each step, so work that a time-out posts is there when the
            // dispatcher takes the same step. Small steps keep the two clocks within a millisecond
            // of each other: Advance(3ms) moves each of them three times, where one jump would
            // fire late time-outs before early delays.
            timers_->AdvanceBy(std::chrono::milliseconds(1));
            manual_->Advance(std::chrono::milliseconds(1));
        }
    }

    // Messages made here share one sender and one timestamp, so by default they differ in id alone
    // and a test cannot tell their order from the time. The deletion time is default-built.
    static api::protocol::ChatMessageData Message(const std::string& id, const std::string& mimeType = "text/plain",
                                                  const std::string& text = "hello") {
        api::protocol::ChatUserData from;
        from.SessionId = std::string("sender");
        from.ScreenName = "Sender";
        return api::protocol::ChatMessageData(id, api::common::SystemTimePoint(std::chrono::microseconds(1000)),
                                              api::common::SystemTimePoint(), std::move(from), text, mimeType);
    }
    static std::vector<api::protocol::ChatMessageData> Messages(const Ids& ids) {
        std::vector<api::protocol::ChatMessageData> messages;
        for (const auto& id : ids) {
            messages.push_back(Message(id));
        }
        return messages;
    }
    template <typename Collection>
    static Ids IdsOf(const Collection& messages) {
        Ids ids;
        for (const auto& message : messages) {
            ids.push_back(message->GetMessageId());
        }
        return ids;
    }
    static Ids ListOf(const ChatService& service) { return IdsOf(service.GetObservableChatMessages()->GetValue()); }

    // Answers the n-th fetch (1-based) and runs what the answer starts.
    void AnswerFetch(size_t n, api::protocol::RequestStatus status, const std::string& text,
                     const std::vector<api::protocol::ChatMessageData>& messages) {
        // Works on a copy of the list, so the callback stays valid even if the answer starts
        // another fetch and the list grows. An answered fetch is not removed: numbers stay the
        // same through the test, and with two fetches recorded, n = 2 is element 1.
        const auto fetches = protocol_->Fetches();
        // On failure this leaves AnswerFetch alone; the calling test goes on, and its later checks
        // may fail as a result.
        ASSERT_GE(fetches.size(), n);
        fetches[n - 1].callback(status, text, messages);
        Run();
    }

    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<ManualDispatcherWithDelay> manual_ = std::make_shared<ManualDispatcherWithDelay>(clock_);
    // The service is given this wrapper, while the tests drive manual_ underneath it. clock_,
    // manual_ and dispatcher_ are built from one another and must keep this order.
    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay> dispatcher_ =
        std::make_shared<threading::ThreadsafeDispatcherWithDelay>(manual_);
    const std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    const std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    const std::shared_ptr<const api::common::ObservablePropertyFactory> properties_ =
        std::make_shared<const api::common::ObservablePropertyFactory>(observables_);
    // The same event goes to the room service and to the chat service, so triggering it once
    // reaches whichever of them subscribed.
    const std::shared_ptr<event::EventHandler<>> reJoined_ = std::make_shared<event::EventHandler<>>(disposables_);
    const std::shared_ptr<ChatRequestProtocol> protocol_ = std::make_shared<ChatRequestProtocol>();
    const std::shared_ptr<ChatRoomService> roomService_ = std::make_shared<ChatRoomService>(protocol_, reJoined_);
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
