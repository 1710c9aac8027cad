#include "Api/Chat/RoomChatService.h"

#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/RoomService.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Threading/DispatcherUtilities.h"
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"

#include <exception>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

namespace {

constexpr const char* kRoomChatSendingDefaultMimeType = "text/plain";
constexpr const char* kRoomChatSendingNotAMember = "not-a-member";
constexpr const char* kRoomChatSendingServiceGone = "RoomChatService has gone out of scope";
constexpr const char* kRoomChatSendingTimeout = "client-timeout";

struct RoomChatSendingStatus {
    api::protocol::RequestStatus status;
};

std::ostream& operator<<(std::ostream& stream, const RoomChatSendingStatus& printed) {
    switch (printed.status) {
        case api::protocol::RequestStatus::Ok:
            return stream << "ok";
        case api::protocol::RequestStatus::Failed:
            return stream << "failed";
        case api::protocol::RequestStatus::TimedOut:
            return stream << "timed out";
    }
    return stream << "[Unknown tavrin::sdk::api::protocol::RequestStatus=" << static_cast<int>(printed.status) << "]";
}

}  // namespace

void RoomChatService::SendMessageToRoom(const std::string& message, const SendMessageToRoomCallback& callback) {
    SendMessageToRoom(message, kRoomChatSendingDefaultMimeType, callback);
}

void RoomChatService::SendMessageToRoom(const std::string& message, const std::string& mimeType,
                                        const SendMessageToRoomCallback& callback) {
    TAVRIN_LOG(logger_, Debug) << *this << ": SendMessageToRoom[message=" << message << ", callback=" << std::boolalpha
                               << static_cast<bool>(callback) << "]";
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    const SendMessageToRoomCallback given =
        callback ? callback : [](tavrin::common::RequestStatus, const std::string&) {};
    const bool dispatched = TryDispatch(
        [weakSelf, message, mimeType, given] {
            if (const auto self = weakSelf.lock()) {
                self->SendToActiveRoom(message, mimeType, given);
            }
        },
        "void tavrin::sdk::api::chat::RoomChatService::SendMessageToRoom()");
    // The caller hears of a full queue rather than nothing.
    if (!dispatched) {
        given(tavrin::common::RequestStatus::kCapacity, "capacity");
    }
}

api::protocol::ChatMessageData RoomChatService::CreateOutgoingMessage(const std::string& message,
                                                                      const std::string& mimeType) const {
    api::protocol::ChatUserData from;
    if (const auto self = roomService_->GetSelf()) {
        from.SessionId = self->GetSessionId();
        from.ScreenName = self->GetObservableScreenName()->GetValue();
        from.Role = self->GetObservableRole()->GetValue();
        from.LastUpdate = self->GetObservableLastUpdate()->GetValue();
    }
    return api::protocol::ChatMessageData(std::string(), api::common::SystemTimePoint::min(),
                                          api::common::SystemTimePoint(), std::move(from), message, mimeType);
}

void RoomChatService::SendToActiveRoom(const std::string& message, const std::string& mimeType,
                                       const SendMessageToRoomCallback& callback) {
    const RoomPointer room = GetActiveRoom();
    if (!room) {
        TAVRIN_LOG(logger_, Warn) << *this << ": Unable to send message [" << message
                                  << "], as there is no active room";
        callback(tavrin::common::RequestStatus::kGone, "No active room");
        return;
    }
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    const StatusCallback onResult = [weakSelf, message, callback](const api::protocol::RequestStatus& status,
                                                                  const std::string& text,
                                                                  const std::string& description) {
        const auto self = weakSelf.lock();
        if (!self) {
            return;
        }
        if (status != api::protocol::RequestStatus::Ok) {
            TAVRIN_LOG(self->logger_, Warn)
                << *self << ": Failed to send message [" << message << "] with status [" << text << "]";
            // A failure is never reported as success, whatever its text.
            callback(api::common::RequestStatusHelper::FromFailureString(text),
                     description.empty() ? text : description);
            return;
        }
        TAVRIN_LOG(self->logger_, Debug) << *self << ": Successfully sent message";
        callback(tavrin::common::RequestStatus::kOk, "");
    };
    SendSendMessageToRoomRequestWithRetry(room, CreateOutgoingMessage(message, mimeType), onResult,
                                          std::make_shared<RetryContext>(kMaximumRequestRetries));
}

void RoomChatService::SendSendMessageToRoomRequestWithRetry(const RoomPointer& room,
                                                            const api::protocol::ChatMessageData& data,
                                                            const StatusCallback& callback,
                                                            const std::shared_ptr<RetryContext>& retryContext) {
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    std::function<void(api::protocol::RequestStatus, std::string, std::string)> onResponse =
        [weakSelf, room, data, callback, retryContext](api::protocol::RequestStatus status,
                                                       const std::string& statusText, const std::string& description) {
            const auto self = weakSelf.lock();
            if (!self) {
                callback(api::protocol::RequestStatus::Failed, kRoomChatSendingServiceGone, "");
                return;
            }
            self->OnSendResponse(room, data, callback, retryContext, status, statusText, description);
        };
    const auto once = threading::DispatcherUtilities::WrapWithTimeoutInternal(
        dispatcher_, timerFactory_, std::chrono::milliseconds(kSendTimeoutMilliseconds), std::move(onResponse),
        [](const std::function<void(api::protocol::RequestStatus, std::string, std::string)>& wrapped) {
            wrapped(api::protocol::RequestStatus::TimedOut, kRoomChatSendingTimeout, "");
        });
    protocol_->SendMessageToRoom(room->GetRoomId(), data,
                                 [once](const api::protocol::RequestStatus& status, const std::string& statusText,
                                        const std::string& description) { once(status, statusText, description); });
}

void RoomChatService::OnSendResponse(const RoomPointer& room, const api::protocol::ChatMessageData& data,
                                     const StatusCallback& callback, const std::shared_ptr<RetryContext>& retryContext,
                                     api::protocol::RequestStatus status, const std::string& statusText,
                                     const std::string& description) {
    const std::string reason = description.empty() ? statusText : description;
    // Before the room's history has arrived, the backend may not have the member in the room yet.
    const bool retry = IsActiveRoom(room->GetRoomId()) && status == api::protocol::RequestStatus::Failed &&
                       reason == kRoomChatSendingNotAMember && !initialChatHistoryReceived_ &&
                       retryContext->retryCount < retryContext->maximumRetries;
    if (retry) {
        const uint64_t attempt = ++retryContext->retryCount;
        const auto delay =
            backoffDelayCalculator_->CalculateDelay(attempt, std::chrono::milliseconds(kRetryBaseDelayMilliseconds));
        TAVRIN_LOG(logger_, Debug) << *this << ": Retrying sending message [" << data
                                   << "] because initial chat history has not been received, and [room was not ready "
                                      "on server side]. There are ["
                                   << retryContext->maximumRetries - attempt << "] remaining retries";
        const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
        try {
            retryContext->pendingRetry = dispatcher_->DispatchInCancelable(
                delay,
                [weakSelf, room, data, callback, retryContext] {
                    if (const auto self = weakSelf.lock()) {
                        self->SendSendMessageToRoomRequestWithRetry(room, data, callback, retryContext);
                    }
                },
                "void tavrin::sdk::api::chat::RoomChatService::SendSendMessageToRoomRequestWithRetry()");
            return;
        } catch (const std::exception& exception) {
            TAVRIN_LOG(logger_, Error) << *this << ": Unable to schedule the message's retry: " << exception.what();
        }
    }
    TAVRIN_LOG(logger_, Debug) << *this << ": Finished sending message [" << data << "] with ["
                               << retryContext->maximumRetries - retryContext->retryCount
                               << "] remaining retries. Server responded with status [" << RoomChatSendingStatus{status}
                               << "] and description [" << reason << "]";
    callback(status, reason, "");
}

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
