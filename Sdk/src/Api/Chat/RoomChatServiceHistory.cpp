#include "Api/Chat/ChatMessage.h"
#include "Api/Chat/RoomChatService.h"

#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Room/RoomService.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/StreamableCollection.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Threading/DispatcherUtilities.h"
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

namespace {

constexpr const char* kRoomChatHistoryRoomChanged = "Unable to retrieve messages, as activeRoom has changed";
constexpr const char* kRoomChatHistoryServiceGone = "RoomChatService has gone out of scope";
constexpr const char* kRoomChatHistoryTimeout = "client-timeout";

boost::optional<std::string> RoomChatHistoryIdIfGiven(const std::string& messageId) {
    return messageId.empty() ? boost::none : boost::optional<std::string>(messageId);
}

struct RoomChatHistoryOptionalId {
    const boost::optional<std::string>& id;
};

std::ostream& operator<<(std::ostream& stream, const RoomChatHistoryOptionalId& printed) {
    return stream << (printed.id ? *printed.id : std::string("N/A"));
}

// The service's own failure texts are not backend words: they map to kFailed without a warning.
tavrin::common::RequestStatus RoomChatHistoryFailureStatus(const std::string& statusText) {
    if (statusText == kRoomChatHistoryRoomChanged || statusText == kRoomChatHistoryServiceGone) {
        return tavrin::common::RequestStatus::kFailed;
    }
    return api::common::RequestStatusHelper::FromFailureString(statusText);
}

const RoomChatService::FetchedMessages& RoomChatHistoryNone() {
    static const RoomChatService::FetchedMessages none = std::make_shared<const RoomChatService::FetchedPage>();
    return none;
}

// Where the incoming messages begin to ascend by id up to the end (empty entries skipped).
template <typename Incoming>
size_t RoomChatHistoryAscendingTail(const Incoming& incoming) {
    size_t start = incoming.size();
    const std::string* following = nullptr;
    for (auto entry = incoming.rbegin(); entry != incoming.rend(); ++entry) {
        if (*entry) {
            const std::string& id = (*entry)->GetMessageId();
            if (following != nullptr && !(id < *following)) {
                break;
            }
            following = &id;
        }
        --start;
    }
    return start;
}

// Whether every id is greater than the one before it.
bool RoomChatHistoryAscending(const std::vector<api::protocol::ChatMessageData>& messages) {
    for (size_t index = 1; index < messages.size(); ++index) {
        if (!(messages[index - 1].MessageId < messages[index].MessageId)) {
            return false;
        }
    }
    return true;
}

bool RoomChatHistoryIdLess(const std::shared_ptr<tavrin::chat::ChatMessage>& held, const std::string& messageId) {
    return held->GetMessageId() < messageId;
}

}  // namespace

void RoomChatService::GetMessages(uint64_t batchSize, const std::string& afterMessageId,
                                  const std::string& beforeMessageId, const GetMessagesCallback& callback) {
    const auto self = shared_from_this();
    const std::weak_ptr<RoomChatService> weakSelf = self;
    const RoomPointer room = GetActiveRoom();
    if (!room) {
        TAVRIN_LOG(logger_, Warn) << *this << ": Unable to retrieve messages, as there is no active room";
        if (callback) {
            callback(self, {}, tavrin::common::RequestStatus::kFailed);
        }
        return;
    }
    const FetchCallback onFetched = [weakSelf, callback](api::protocol::RequestStatus status,
                                                         const std::string& statusText,
                                                         const FetchedMessages& messages) {
        const auto service = weakSelf.lock();
        if (!service) {
            return;
        }
        tavrin::common::RequestStatus converted = tavrin::common::RequestStatus::kOk;
        if (status == api::protocol::RequestStatus::Ok) {
            TAVRIN_LOG(service->logger_, Debug) << *service << ": Successfully retrieved messages";
        } else {
            TAVRIN_LOG(service->logger_, Warn)
                << *service << ": Failed to retrieve messages with status [" << statusText << "]";
            converted = RoomChatHistoryFailureStatus(statusText);
        }
        service->OnGetMessages(messages, callback, converted);
    };
    FetchRoomMessages(room, {}, batchSize, RoomChatHistoryIdIfGiven(afterMessageId),
                      RoomChatHistoryIdIfGiven(beforeMessageId), onFetched, nullptr);
}

void RoomChatService::OnGetMessages(const FetchedMessages& messages, const GetMessagesCallback& callback,
                                    tavrin::common::RequestStatus status) {
    const auto self = shared_from_this();
    const bool dispatched = TryDispatch(
        [self, messages, callback, status] {
            if (callback) {
                callback(self, *messages, status);
            }
        },
        "void tavrin::sdk::api::chat::RoomChatService::OnGetMessages()");
    // The caller hears of a full queue rather than nothing.
    if (!dispatched && callback) {
        callback(self, {}, tavrin::common::RequestStatus::kCapacity);
    }
}

void RoomChatService::FetchRoomMessages(const RoomPointer& room, const Options& options, uint64_t batchSize,
                                        const boost::optional<std::string>& afterMessageId,
                                        const boost::optional<std::string>& beforeMessageId,
                                        const FetchCallback& callback,
                                        const std::shared_ptr<RetryContext>& retryContext) {
    const auto self = shared_from_this();
    const bool dispatched = TryDispatch(
        [self, room, options, batchSize, afterMessageId, beforeMessageId, callback, retryContext] {
            TAVRIN_LOG(self->logger_, Info)
                << *self << ": FetchRoomMessages for room [" << room->GetRoomId() << "] with options ["
                << logging::MakeStreamableCollection(options) << "], batchSize [" << batchSize << "], afterMessageId ["
                << RoomChatHistoryOptionalId{afterMessageId} << "], beforeMessageId ["
                << RoomChatHistoryOptionalId{beforeMessageId} << "], mimeTypes=["
                << logging::MakeStreamableCollection(self->mimeTypes_) << "]";
            const auto context = retryContext ? retryContext : std::make_shared<RetryContext>(kMaximumRequestRetries);
            self->FetchRoomConversationWithRetry(room, afterMessageId, beforeMessageId, batchSize, options, callback,
                                                 context);
        },
        "void tavrin::sdk::api::chat::RoomChatService::FetchRoomMessages()");
    if (!dispatched) {
        callback(api::protocol::RequestStatus::Failed, "capacity", RoomChatHistoryNone());
    }
}

void RoomChatService::FetchRoomConversationWithRetry(const RoomPointer& room,
                                                     const boost::optional<std::string>& afterMessageId,
                                                     const boost::optional<std::string>& beforeMessageId,
                                                     uint64_t batchSize, const Options& options,
                                                     const FetchCallback& callback,
                                                     const std::shared_ptr<RetryContext>& retryContext) {
    const RoomPointer active = GetActiveRoom();
    if (!active || active->GetRoomId() != room->GetRoomId()) {
        callback(api::protocol::RequestStatus::Failed, kRoomChatHistoryRoomChanged, RoomChatHistoryNone());
        return;
    }
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    FetchResponse onResponse = [weakSelf, active, afterMessageId, beforeMessageId, batchSize, options, callback,
                                retryContext](api::protocol::RequestStatus status, const std::string& statusText,
                                              const FetchedMessages& messages) {
        const auto self = weakSelf.lock();
        if (!self) {
            callback(api::protocol::RequestStatus::Failed, kRoomChatHistoryServiceGone, RoomChatHistoryNone());
            return;
        }
        self->OnFetchResponse(active, afterMessageId, beforeMessageId, batchSize, options, callback, retryContext,
                              status, statusText, messages);
    };
    // The time-out's work runs on the dispatcher too, where the flag and the retry count live.
    const auto onTimeout = [weakSelf, active, afterMessageId, beforeMessageId, batchSize, options, callback,
                            retryContext](const FetchResponse& wrapped) {
        const FetchCallback wrappedResponse = [wrapped](api::protocol::RequestStatus status, const std::string& text,
                                                        const FetchedMessages& messages) {
            wrapped(status, text, messages);
        };
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        self->TryDispatch(
            [weakSelf, active, afterMessageId, beforeMessageId, batchSize, options, callback, retryContext,
             wrappedResponse] {
                if (const auto service = weakSelf.lock()) {
                    service->OnFetchTimeout(active, afterMessageId, beforeMessageId, batchSize, options, callback,
                                            retryContext, wrappedResponse);
                }
            },
            "void tavrin::sdk::api::chat::RoomChatService::OnFetchTimeout()");
    };
    FetchResponse once;
    // The service's one fetch timer serves this attempt unless another attempt still waits on it.
    FetchResponse wrapped = threading::DispatcherUtilities::Wrap(dispatcher_, onResponse);
    if (const auto attempt = fetchTimeout_->TryArm([onTimeout, wrapped] { onTimeout(wrapped); })) {
        once = [attempt, wrapped](api::protocol::RequestStatus status, std::string statusText,
                                  FetchedMessages messages) {
            if (attempt->TryTake()) {
                wrapped(status, std::move(statusText), std::move(messages));
            }
        };
    } else {
        once = threading::DispatcherUtilities::WrapWithTimeoutInternal(
            dispatcher_, timerFactory_, std::chrono::milliseconds(kFetchTimeoutMilliseconds), std::move(onResponse),
            onTimeout);
    }
    std::vector<std::string> mimeTypes(mimeTypes_.begin(), mimeTypes_.end());
    // Only the active room's history fetch subscribes, and only its pages are merged into the list.
    const bool merged =
        std::find(options.begin(), options.end(), api::protocol::RoomConversationOption::Subscribe) != options.end();
    // The messages are made from the records on the thread that delivers them, before the hand-over:
    // nothing else holds them until they are merged or handed to the caller.
    protocol_->FetchRoomConversation(
        active->GetRoomId(), afterMessageId, beforeMessageId, batchSize, mimeTypes, options,
        [once, merged, factory = observablePropertyFactory_, subscriptions = lastChatMessageSubscriptions_](
            const api::protocol::RequestStatus& status, const std::string& statusText,
            std::vector<api::protocol::ChatMessageData> messages) {
            auto page = std::make_shared<FetchedPage>();
            size_t first = 0;
            // Of an ascending page longer than the list, the merge keeps at most the newest; the older ones
            // would be announced to nobody and dropped, so they stay records.
            if (merged && messages.size() > kMaximumChatMessages && subscriptions->load() == 0 &&
                RoomChatHistoryAscending(messages)) {
                first = messages.size() - kMaximumChatMessages;
                page->older.assign(std::make_move_iterator(messages.begin()),
                                   std::make_move_iterator(messages.begin() + static_cast<std::ptrdiff_t>(first)));
            }
            page->reserve(messages.size() - first);
            for (size_t index = first; index < messages.size(); ++index) {
                page->push_back(ChatMessage::CreateChatMessage(std::move(messages[index]), factory));
            }
            once(status, statusText, std::move(page));
        });
}

void RoomChatService::OnFetchResponse(const RoomPointer& room, const boost::optional<std::string>& afterMessageId,
                                      const boost::optional<std::string>& beforeMessageId, uint64_t batchSize,
                                      const Options& options, const FetchCallback& callback,
                                      const std::shared_ptr<RetryContext>& retryContext,
                                      api::protocol::RequestStatus status, const std::string& statusText,
                                      const FetchedMessages& messages) {
    // Once the history is in, or the retries are used up, the outcome goes to the caller as it is.
    if (status == api::protocol::RequestStatus::Ok || initialChatHistoryReceived_ ||
        retryContext->retryCount >= retryContext->maximumRetries) {
        callback(status, statusText, messages);
        return;
    }
    const uint64_t attempt = ++retryContext->retryCount;
    const auto delay =
        backoffDelayCalculator_->CalculateDelay(attempt, std::chrono::milliseconds(kRetryBaseDelayMilliseconds));
    TAVRIN_LOG(logger_, Debug) << *this
                               << ": Retrying fetch room conversation because initial chat history has not been "
                                  "received, and ["
                               << statusText << "]. This is [" << attempt << "] retry attempt";
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    try {
        retryContext->pendingRetry = dispatcher_->DispatchInCancelable(
            delay,
            [weakSelf, room, afterMessageId, beforeMessageId, batchSize, options, callback, retryContext] {
                if (const auto self = weakSelf.lock()) {
                    self->FetchRoomConversationWithRetry(room, afterMessageId, beforeMessageId, batchSize, options,
                                                         callback, retryContext);
                }
            },
            "void tavrin::sdk::api::chat::RoomChatService::FetchRoomConversationWithRetry()");
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << *this << ": Unable to schedule the fetch's retry: " << exception.what();
        callback(status, statusText, messages);
    }
}

void RoomChatService::OnFetchTimeout(const RoomPointer& room, const boost::optional<std::string>& afterMessageId,
                                     const boost::optional<std::string>& beforeMessageId, uint64_t batchSize,
                                     const Options& options, const FetchCallback& callback,
                                     const std::shared_ptr<RetryContext>& retryContext,
                                     const FetchCallback& wrappedResponse) {
    if (initialChatHistoryReceived_ || retryContext->retryCount >= retryContext->maximumRetries) {
        wrappedResponse(api::protocol::RequestStatus::TimedOut, kRoomChatHistoryTimeout, RoomChatHistoryNone());
        return;
    }
    // Counted like a failed answer, so that a request never answered ends too; tried again at once.
    const uint64_t attempt = ++retryContext->retryCount;
    TAVRIN_LOG(logger_, Debug) << *this << ": Retrying fetch room conversation after client-side timeout. This is ["
                               << attempt << "] retry attempt";
    FetchRoomConversationWithRetry(room, afterMessageId, beforeMessageId, batchSize, options, callback, retryContext);
}

void RoomChatService::OnMessagesReceived(const std::string& roomId, const FetchedMessages& messages) {
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    TryDispatch(
        [weakSelf, roomId, messages] {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            if (!self->IsActiveRoom(roomId)) {
                TAVRIN_LOG(self->logger_, Debug) << *self << ": Dropping [" << messages->size() + messages->older.size()
                                                 << "] chat messages we received for a room [" << roomId
                                                 << "] because it is not the current active room.";
                return;
            }
            if (!self->initialChatHistoryReceived_) {
                TAVRIN_LOG(self->logger_, Debug)
                    << *self << ": Received [" << messages->size() + messages->older.size() << "] chat messages. Have ["
                    << self->cachedMessages_.size()
                    << "] pending messages from room conversation events received before. Will reconcile.";
            } else {
                TAVRIN_LOG(self->logger_, Debug)
                    << *self << ": Received [" << messages->size() + messages->older.size() << "] chat messages";
            }
            ChatMessageList pending;
            for (const auto& message : self->cachedMessages_) {
                pending.push_back(ChatMessage::CreateChatMessage(message, self->observablePropertyFactory_));
            }
            FetchedMessages page = messages;
            if (!page->older.empty() && (!pending.empty() || self->lastChatMessageSubscriptions_->load() != 0)) {
                // Someone follows the added messages now, or held event messages merge with the whole
                // history: every message is made after all, in page order.
                auto whole = std::make_shared<FetchedPage>();
                whole->reserve(page->older.size() + page->size());
                for (const auto& record : page->older) {
                    whole->push_back(ChatMessage::CreateChatMessage(record, self->observablePropertyFactory_));
                }
                whole->insert(whole->end(), page->begin(), page->end());
                page = std::move(whole);
            }
            // Merged into the history, the held event messages are done with.
            self->cachedMessages_.clear();
            const auto subject = self->newChatMessageSubject_;
            const auto onAdded = [subject](const ChatMessagePointer& added) { subject->OnNext(added); };
            const auto onDuplicate = [](const ChatMessagePointer& held, const api::protocol::ChatMessageData& data) {
                std::static_pointer_cast<ChatMessage>(held)->Update(data);
            };
            // Without held event messages the history is merged as it came, without a list of its own.
            if (pending.empty()) {
                self->initialChatHistoryReceived_ = true;
                self->UpdateHeldDuplicates(roomId, page->older);
                self->PublishMessages(self->ReconcileWithAndClearCachedMessages(
                    roomId, *page, &self->messages_, onAdded, onDuplicate, kMaximumChatMessages));
                return;
            }
            ChatMessageList history(page->begin(), page->end());
            ChatMessageList withPending = self->ReconcileWithAndClearCachedMessages(roomId, pending, &history);
            self->initialChatHistoryReceived_ = true;
            self->PublishMessages(self->ReconcileWithAndClearCachedMessages(
                roomId, withPending, &self->messages_, onAdded, onDuplicate, kMaximumChatMessages));
        },
        "void tavrin::sdk::api::chat::RoomChatService::OnMessagesReceived()");
}

void RoomChatService::OnRoomConversationEvent(const api::protocol::IProtocol&,
                                              const api::protocol::RoomConversationEventData& eventData) {
    TAVRIN_LOG(logger_, Debug) << *this << ": Room conversation event received: " << eventData;
    if (eventData.EventType != api::protocol::RoomConversationEventType::Message) {
        return;
    }
    OnMessagesAdded(eventData);
}

void RoomChatService::OnMessagesAdded(const api::protocol::RoomConversationEventData& eventData) {
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    TryDispatch(
        [weakSelf, eventData] {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            const auto& messages = eventData.ChatMessages;
            if (!self->IsActiveRoom(eventData.RoomId)) {
                TAVRIN_LOG(self->logger_, Debug)
                    << *self << ": Dropping [" << messages.size() << "] chat messages we received for a room ["
                    << eventData.RoomId << "] because it is not the current active room.";
                return;
            }
            if (!self->initialChatHistoryReceived_) {
                TAVRIN_LOG(self->logger_, Debug)
                    << *self << ": Adding [" << messages.size()
                    << "] chat messages to pending list since we have not yet received the initial chat message "
                       "history.";
                self->cachedMessages_.insert(self->cachedMessages_.end(), messages.begin(), messages.end());
                // Only the newest can reach the list.
                while (self->cachedMessages_.size() > kMaximumChatMessages) {
                    self->cachedMessages_.pop_front();
                }
                return;
            }
            const size_t currentSize = self->messages_.size();
            ChatMessageList incoming;
            size_t filtered = 0;
            for (const auto& message : messages) {
                if (self->mimeTypes_.count(message.MimeType) == 0) {
                    ++filtered;
                    continue;
                }
                incoming.push_back(ChatMessage::CreateChatMessage(message, self->observablePropertyFactory_));
            }
            const size_t kept = incoming.size();
            const auto subject = self->newChatMessageSubject_;
            ChatMessageList merged = self->ReconcileWithAndClearCachedMessages(
                eventData.RoomId, incoming, &self->messages_,
                [subject](const ChatMessagePointer& added) { subject->OnNext(added); });
            TAVRIN_LOG(self->logger_, Debug)
                << *self << ": Adding [" << merged.size() - currentSize << "] chat messages. [" << filtered
                << "] message(s) were filtred out due to MIME type mismatch, and ["
                << kept + currentSize - merged.size() << "] message(s) were filtered out during reconciliation";
            self->PublishMessages(std::move(merged));
        },
        "void tavrin::sdk::api::chat::RoomChatService::OnMessagesAdded()");
}

void RoomChatService::UpdateHeldDuplicates(const std::string& roomId,
                                           const std::vector<api::protocol::ChatMessageData>& older) {
    // Both ascending by id: one walk over the held list.
    auto held = messages_.begin();
    for (const auto& record : older) {
        while (held != messages_.end() && (!*held || (*held)->GetMessageId() < record.MessageId)) {
            ++held;
        }
        if (held == messages_.end()) {
            return;
        }
        if ((*held)->GetMessageId() == record.MessageId) {
            TAVRIN_LOG(logger_, Info) << *this << ": Room with ID [" << roomId << "] encountered duplicated message ["
                                      << record << "].";
            std::static_pointer_cast<ChatMessage>(*held)->Update(record);
        }
    }
}

template <typename Incoming>
RoomChatService::ChatMessageList RoomChatService::ReconcileWithAndClearCachedMessages(
    const std::string& roomId, const Incoming& incoming, ChatMessageList* base,
    const std::function<void(const ChatMessagePointer&)>& onAdded,
    const std::function<void(const ChatMessagePointer&, const api::protocol::ChatMessageData&)>& onDuplicate,
    size_t keepNewest) const {
    base->remove(nullptr);
    // The base's entries move over as they are; it is taken to be ordered by id already.
    ChatMessageList merged;
    merged.splice(merged.end(), *base);
    // From here on every incoming message that goes to the end is followed only by newer ones, which go
    // to the end too: the oldest held beyond keepNewest can go at once, its node taking the new message.
    const size_t ascendingFrom = keepNewest == 0 ? incoming.size() : RoomChatHistoryAscendingTail(incoming);
    size_t position = 0;
    for (const auto& message : incoming) {
        const bool inAscendingTail = position++ >= ascendingFrom;
        if (!message) {
            continue;
        }
        // Newer than everything held (the usual case): the search would end at the end.
        if (merged.empty() || merged.back()->GetMessageId() < message->GetMessageId()) {
            onAdded(message);
            if (inAscendingTail && merged.size() >= keepNewest) {
                merged.splice(merged.end(), merged, merged.begin());
                merged.back() = message;
            } else {
                merged.push_back(message);
            }
            continue;
        }
        const auto found =
            std::lower_bound(merged.begin(), merged.end(), message->GetMessageId(), RoomChatHistoryIdLess);
        if (found != merged.end() && (*found)->GetMessageId() == message->GetMessageId()) {
            const api::protocol::ChatMessageData data = ChatMessage::GetCurrentState(message);
            TAVRIN_LOG(logger_, Info) << *this << ": Room with ID [" << roomId << "] encountered duplicated message ["
                                      << data << "].";
            onDuplicate(*found, data);
            continue;
        }
        if (found == merged.begin()) {
            TAVRIN_LOG(logger_, Info) << *this << ": Room with ID [" << roomId << "] ignoring message ["
                                      << static_cast<const void*>(message.get())
                                      << "] prior to current chat history to prevent gaps. First chat message in "
                                         "history was << ["
                                      << ChatMessage::GetCurrentState(merged.front()) << "]";
            continue;
        }
        onAdded(message);
        merged.insert(found, message);
    }
    return merged;
}

void RoomChatService::PublishMessages(ChatMessageList messages) {
    while (messages.size() > kMaximumChatMessages) {
        messages.pop_front();
    }
    messages_ = std::move(messages);
    chatMessages_->SetValue(messages_);
}

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
