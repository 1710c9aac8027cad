#pragma once

#include "Api/Chat/ReusableTimeout.h"
#include "Api/Protocol/ChatMessageData.h"
#include "Api/Protocol/IProtocol.h"
#include "Api/Protocol/Request.h"
#include "Api/Protocol/RoomConversationEventData.h"
#include "Api/Protocol/RoomConversationOption.h"

#include "Sdk/Api/Common/ColdObservableProperty.h"
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Chat/ChatMessage.h"
#include "Sdk/Chat/RoomChatService.h"
#include "Sdk/Common/Disposable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Room/Room.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Observable/ISubject.h"
#include "Common/System/IPrintable.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class BackoffDelayCalculator;
class BackoffDelayCalculatorFactory;
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace room {
class RoomService;
}  // namespace room
namespace threading {
class ThreadsafeDispatcherWithDelay;
}  // namespace threading

namespace sdk {
namespace api {
namespace common {
class ObservablePropertyFactory;
}  // namespace common

namespace chat {

// The chat of one room service: it follows the room service's active room, keeps that room's latest
// messages (history fetched with retries, merged with the messages the backend pushes) in an observable
// list ordered by message id, announces each added message, and sends messages to the active room.
//
// Every state change, result handler and application callback runs on the service's dispatcher; the
// other threads (the protocol's, the timers', the room service's, the caller's) only read the active
// room and dispatch. Work handed to other threads holds the service weakly: once it is gone, nothing
// more is delivered.
class RoomChatService : public tavrin::chat::RoomChatService,
                        public system::IPrintable,
                        public std::enable_shared_from_this<RoomChatService> {
public:
    using ChatMessagePointer = std::shared_ptr<tavrin::chat::ChatMessage>;
    using ChatMessageList = std::list<ChatMessagePointer>;
    using ChatMessageSubject = observable::ISubject<ChatMessagePointer, tavrin::common::RequestStatus>;
    using LastChatMessageProperty = api::common::ColdObservableProperty<ChatMessagePointer>;
    using ChatEnabledProperty = api::common::HotObservableProperty<bool>;
    using ChatMessagesProperty = api::common::HotObservableProperty<ChatMessageList>;
    // The messages of one fetch, made where the records arrive (one pass over them instead of a copy
    // for the dispatcher) and shared by the steps that hand them on. A history page longer than the list,
    // ascending by id, fetched while nobody follows the added messages, makes only its newest
    // kMaximumChatMessages: the records before them (`older`, in page order) can only be dropped by the
    // merge or update a held message of the same id.
    struct FetchedPage : std::vector<ChatMessagePointer> {
        std::vector<api::protocol::ChatMessageData> older;
    };
    using FetchedMessages = std::shared_ptr<const FetchedPage>;
    using FetchCallback = std::function<void(api::protocol::RequestStatus, const std::string&, const FetchedMessages&)>;
    // An answer on its way to the dispatcher: the arguments are copies.
    using FetchResponse = std::function<void(api::protocol::RequestStatus, std::string, FetchedMessages)>;
    using Options = std::vector<api::protocol::RoomConversationOption>;

    // The attempts of one request share one context.
    struct RetryContext {
        explicit RetryContext(uint64_t maximum) : maximumRetries(maximum) {}

        const uint64_t maximumRetries;
        uint64_t retryCount = 0;
        // Replacing the handle cancels the retry scheduled before.
        std::unique_ptr<disposable::IDisposable> pendingRetry;
    };

    static constexpr size_t kMaximumChatMessages = 200;
    static constexpr int64_t kFetchTimeoutMilliseconds = 15000;
    static constexpr int64_t kSendTimeoutMilliseconds = 10000;
    static constexpr int64_t kRetryBaseDelayMilliseconds = 1500;
    static constexpr uint64_t kMaximumRequestRetries = 5;

    // Builds the service and wires it to its sources before returning it: a room already active is taken up.
    static std::shared_ptr<RoomChatService> CreateRoomChatService(
        unsigned long batchSize, const std::shared_ptr<tavrin::room::RoomService>& roomService,
        const std::shared_ptr<event::EventHandler<>>& roomRejoinedEvent,
        const std::shared_ptr<api::protocol::IProtocol>& protocol,
        const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay>& dispatcher,
        const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger,
        const std::unordered_set<std::string>& mimeTypes);

    RoomChatService(unsigned long batchSize, const std::shared_ptr<tavrin::room::RoomService>& roomService,
                    const std::shared_ptr<event::EventHandler<>>& roomRejoinedEvent,
                    const std::shared_ptr<api::protocol::IProtocol>& protocol,
                    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay>& dispatcher,
                    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
                    const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
                    const std::shared_ptr<network::ITimerFactory>& timerFactory,
                    const std::shared_ptr<logging::Logger>& logger, const std::unordered_set<std::string>& mimeTypes);
    RoomChatService(const RoomChatService&) = delete;
    RoomChatService& operator=(const RoomChatService&) = delete;

    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableChatEnabled() const override;
    std::shared_ptr<tavrin::common::Observable<ChatMessagePointer>> GetObservableLastChatMessage() const override;
    std::shared_ptr<tavrin::common::Observable<ChatMessageList>> GetObservableChatMessages() const override;
    void SendMessageToRoom(const std::string& message, const SendMessageToRoomCallback& callback) override;
    void SendMessageToRoom(const std::string& message, const std::string& mimeType,
                           const SendMessageToRoomCallback& callback) override;
    void GetMessages(uint64_t batchSize, const std::string& afterMessageId, const std::string& beforeMessageId,
                     const GetMessagesCallback& callback) override;

    // "RoomChatService[This=<address>, ActiveRoomId=<id or <not in room>>]"; every log line starts with it.
    void Print(std::ostream* stream) const override;

    unsigned long GetBatchSize() const { return batchSize_; }
    const std::shared_ptr<tavrin::room::RoomService>& GetRoomService() const { return roomService_; }
    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay>& GetDispatcher() const { return dispatcher_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }
    const std::unordered_set<std::string>& GetMimeTypes() const { return mimeTypes_; }

private:
    using RoomPointer = std::shared_ptr<tavrin::room::Room>;
    using StatusCallback = api::protocol::StatusCallback;

    // Wiring and the active room (RoomChatService.cpp).
    void Initialize();
    void OnRoomRejoined();
    void OnActiveRoomChangedOrRejoined(bool activeRoomChanged, const RoomPointer& room);
    void TakeUpActiveRoom(bool activeRoomChanged, const RoomPointer& room);
    void ClearMessages();
    RoomPointer GetActiveRoom() const;
    // False, with an Error line, when the dispatcher refused the work.
    bool TryDispatch(std::function<void()>&& work, const char* description) const;

    // History and conversation events (RoomChatServiceHistory.cpp).
    void FetchRoomMessages(const RoomPointer& room, const Options& options, uint64_t batchSize,
                           const boost::optional<std::string>& afterMessageId,
                           const boost::optional<std::string>& beforeMessageId, const FetchCallback& callback,
                           const std::shared_ptr<RetryContext>& retryContext);
    void FetchRoomConversationWithRetry(const RoomPointer& room, const boost::optional<std::string>& afterMessageId,
                                        const boost::optional<std::string>& beforeMessageId, uint64_t batchSize,
                                        const Options& options, const FetchCallback& callback,
                                        const std::shared_ptr<RetryContext>& retryContext);
    void OnFetchResponse(const RoomPointer& room, const boost::optional<std::string>& afterMessageId,
                         const boost::optional<std::string>& beforeMessageId, uint64_t batchSize,
                         const Options& options, const FetchCallback& callback,
                         const std::shared_ptr<RetryContext>& retryContext, api::protocol::RequestStatus status,
                         const std::string& statusText, const FetchedMessages& messages);
    void OnFetchTimeout(const RoomPointer& room, const boost::optional<std::string>& afterMessageId,
                        const boost::optional<std::string>& beforeMessageId, uint64_t batchSize, const Options& options,
                        const FetchCallback& callback, const std::shared_ptr<RetryContext>& retryContext,
                        const FetchCallback& wrappedResponse);
    void OnGetMessages(const FetchedMessages& messages, const GetMessagesCallback& callback,
                       tavrin::common::RequestStatus status);
    void OnMessagesReceived(const std::string& roomId, const FetchedMessages& messages);
    void OnRoomConversationEvent(const api::protocol::IProtocol& protocol,
                                 const api::protocol::RoomConversationEventData& eventData);
    void OnMessagesAdded(const api::protocol::RoomConversationEventData& eventData);
    // Merges incoming (a list or vector of messages; empty entries are skipped) into base, whose entries it
    // takes over (base is left empty), and returns the list: ordered by id, without duplicates (each
    // reported to onDuplicate) and without messages older than the oldest held one. Incoming keeps its
    // entries, shared with the result. With keepNewest, the result may already lack messages that a list
    // of that many newest would drop (each announced all the same), so that their nodes are reused.
    template <typename Incoming>
    ChatMessageList ReconcileWithAndClearCachedMessages(
        const std::string& roomId, const Incoming& incoming, ChatMessageList* base,
        const std::function<void(const ChatMessagePointer&)>& onAdded = [](const ChatMessagePointer&) {},
        const std::function<void(const ChatMessagePointer&, const api::protocol::ChatMessageData&)>& onDuplicate =
            [](const ChatMessagePointer&, const api::protocol::ChatMessageData&) {},
        size_t keepNewest = 0) const;
    // Updates each held message that has the id of one of the records (ascending by id), as the merge
    // does with a duplicate.
    void UpdateHeldDuplicates(const std::string& roomId, const std::vector<api::protocol::ChatMessageData>& older);
    // Keeps the newest kMaximumChatMessages as the list and publishes it.
    void PublishMessages(ChatMessageList messages);
    bool IsActiveRoom(const std::string& roomId) const;

    // Sending (RoomChatServiceSending.cpp).
    void SendToActiveRoom(const std::string& message, const std::string& mimeType,
                          const SendMessageToRoomCallback& callback);
    void SendSendMessageToRoomRequestWithRetry(const RoomPointer& room, const api::protocol::ChatMessageData& data,
                                               const StatusCallback& callback,
                                               const std::shared_ptr<RetryContext>& retryContext);
    void OnSendResponse(const RoomPointer& room, const api::protocol::ChatMessageData& data,
                        const StatusCallback& callback, const std::shared_ptr<RetryContext>& retryContext,
                        api::protocol::RequestStatus status, const std::string& statusText,
                        const std::string& description);
    api::protocol::ChatMessageData CreateOutgoingMessage(const std::string& message, const std::string& mimeType) const;

    // Passed in.
    const unsigned long batchSize_;
    const std::shared_ptr<tavrin::room::RoomService> roomService_;
    const std::shared_ptr<event::EventHandler<>> roomRejoinedEvent_;
    const std::shared_ptr<api::protocol::IProtocol> protocol_;
    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay> dispatcher_;
    const std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoffDelayCalculatorFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::unordered_set<std::string> mimeTypes_;

    // Created here.
    const std::shared_ptr<ChatEnabledProperty> chatEnabled_;
    const std::shared_ptr<ChatMessageSubject> newChatMessageSubject_;
    const std::shared_ptr<ChatMessagesProperty> chatMessages_;
    const std::shared_ptr<const network::BackoffDelayCalculator> backoffDelayCalculator_;
    // How many subscriptions follow the added messages; read on any thread.
    const std::shared_ptr<std::atomic<size_t>> lastChatMessageSubscriptions_;
    const std::shared_ptr<LastChatMessageProperty> lastChatMessage_;
    // Times the history fetches' attempts, one at a time; an attempt made while it serves another gets a
    // timer of its own.
    const std::shared_ptr<ReusableTimeout> fetchTimeout_;

    // Dispatcher only.
    bool initialChatHistoryReceived_ = false;
    // Event messages that came before the initial history, newest last; at most kMaximumChatMessages.
    std::deque<api::protocol::ChatMessageData> cachedMessages_;
    // What chatMessages_ holds, merged into in place rather than copied out of the property.
    ChatMessageList messages_;

    // Set by Initialize; released in reverse order: the active-room subscription first.
    std::unique_ptr<disposable::IDisposable> roomConversationEventRegistration_;
    std::unique_ptr<disposable::IDisposable> roomRejoinedEventRegistration_;
    std::unique_ptr<tavrin::common::Disposable> activeRoomSubscription_;
};

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
