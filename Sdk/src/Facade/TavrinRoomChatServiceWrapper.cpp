#include "Sdk/Facade/TavrinRoomChatServiceWrapper.h"

#include "Sdk/Facade/TavrinChatMessageWrapper.h"
#include "Sdk/Facade/TavrinObservableChatMessageWrapper.h"
#include "Sdk/Facade/TavrinObservableChatMessagesWrapper.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kRoomChatServiceWrapperSend = "TavrinRoomChatServiceWrapper::SendMessageToRoom:";
constexpr const char* kRoomChatServiceWrapperGetMessages = "TavrinRoomChatServiceWrapper::getMessages:";

chat::RoomChatService::SendMessageToRoomCallback RoomChatServiceWrapperSending(
    const TavrinRoomChatServiceWrapper::SendCallback& callback) {
    return [callback](common::RequestStatus status, const std::string& message) {
        FacadeDelivery::Deliver(kRoomChatServiceWrapperSend, [&] {
            const auto publicStatus = FacadeDelivery::Status(status);
            auto text = TavrinStringHelper::fromUtf8(message);
            return [&callback, publicStatus, text] { callback(publicStatus, text); };
        });
    };
}

}  // namespace

TavrinRoomChatServiceWrapper::TavrinRoomChatServiceWrapper(
    const std::shared_ptr<chat::RoomChatService>& roomChatService)
    : wrappedRoomChatService_(roomChatService) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedRoomChatService_, "roomChatService", Warn);
}

std::shared_ptr<TavrinObservableBoolWrapper> TavrinRoomChatServiceWrapper::getObservableChatEnabled() const {
    return std::make_shared<TavrinObservableBoolWrapper>(wrappedRoomChatService_->GetObservableChatEnabled());
}

std::shared_ptr<TavrinObservableChatMessageWrapper> TavrinRoomChatServiceWrapper::getObservableLastChatMessage() const {
    return std::make_shared<TavrinObservableChatMessageWrapper>(
        wrappedRoomChatService_->GetObservableLastChatMessage());
}

std::shared_ptr<TavrinObservableChatMessagesWrapper> TavrinRoomChatServiceWrapper::getObservableChatMessages() const {
    return std::make_shared<TavrinObservableChatMessagesWrapper>(wrappedRoomChatService_->GetObservableChatMessages());
}

void TavrinRoomChatServiceWrapper::sendMessageToRoom(const Text& message) {
    wrappedRoomChatService_->SendMessageToRoom(TavrinStringHelper::toUtf8(message), nullptr);
}

void TavrinRoomChatServiceWrapper::sendMessageToRoom(const Text& message, const SendCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kRoomChatServiceWrapperSend, "callback");
    }
    wrappedRoomChatService_->SendMessageToRoom(TavrinStringHelper::toUtf8(message),
                                               RoomChatServiceWrapperSending(callback));
}

void TavrinRoomChatServiceWrapper::sendMessageToRoom(const Text& message, const Text& mimeType,
                                                     const SendCallback& callback) {
    if (!mimeType) {
        FacadeDelivery::RefuseNull(kRoomChatServiceWrapperSend, "mimeType");
    }
    if (!callback) {
        FacadeDelivery::RefuseNull(kRoomChatServiceWrapperSend, "callback");
    }
    wrappedRoomChatService_->SendMessageToRoom(TavrinStringHelper::toUtf8(message),
                                               TavrinStringHelper::toUtf8(mimeType),
                                               RoomChatServiceWrapperSending(callback));
}

void TavrinRoomChatServiceWrapper::getMessages(uint32_t batchSize, const Text& afterMessageId,
                                               const Text& beforeMessageId, const MessagesCallback& callback) {
    // Refused at the call: a fetch whose outcome nobody hears would be lost work.
    if (!callback) {
        FacadeDelivery::RefuseNull(kRoomChatServiceWrapperGetMessages, "callback");
    }
    wrappedRoomChatService_->GetMessages(
        batchSize, TavrinStringHelper::toUtf8(afterMessageId), TavrinStringHelper::toUtf8(beforeMessageId),
        [callback](const std::shared_ptr<chat::RoomChatService>& chatService,
                   const std::vector<std::shared_ptr<chat::ChatMessage>>& messages, common::RequestStatus status) {
            FacadeDelivery::Deliver(kRoomChatServiceWrapperGetMessages, [&] {
                std::vector<std::shared_ptr<TavrinChatMessageWrapper>> wrappers;
                wrappers.reserve(messages.size());
                for (const auto& message : messages) {
                    wrappers.push_back(std::make_shared<TavrinChatMessageWrapper>(message));
                }
                auto serviceWrapper = std::make_shared<TavrinRoomChatServiceWrapper>(chatService);
                const auto publicStatus = FacadeDelivery::Status(status);
                return [&callback, wrappers = std::move(wrappers), serviceWrapper, publicStatus] {
                    callback(serviceWrapper, wrappers, publicStatus);
                };
            });
        });
}

}  // namespace facade
}  // namespace tavrin
