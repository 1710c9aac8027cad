#pragma once

#include "Sdk/Chat/RoomChatService.h"
#include "Sdk/Facade/TavrinRequestStatus.h"
#include "Sdk/Facade/TavrinString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {

class TavrinChatMessageWrapper;
class TavrinObservableBoolWrapper;
class TavrinObservableChatMessageWrapper;
class TavrinObservableChatMessagesWrapper;

// The chat of the active room of one room service.
class TavrinRoomChatServiceWrapper {
public:
    using Text = TavrinString;
    using SendCallback = std::function<void(TavrinRequestStatus status, const Text& message)>;
    // A new wrapper over the chat service, the messages in the service's order, and the status last.
    using MessagesCallback = std::function<void(const std::shared_ptr<TavrinRoomChatServiceWrapper>& chatService,
                                                const std::vector<std::shared_ptr<TavrinChatMessageWrapper>>& messages,
                                                TavrinRequestStatus status)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinRoomChatServiceWrapper(const std::shared_ptr<chat::RoomChatService>& roomChatService);

    std::shared_ptr<TavrinObservableBoolWrapper> getObservableChatEnabled() const;
    // Read only through subscribe: the last message is not kept.
    std::shared_ptr<TavrinObservableChatMessageWrapper> getObservableLastChatMessage() const;
    std::shared_ptr<TavrinObservableChatMessagesWrapper> getObservableChatMessages() const;
    // As "text/plain", without reporting the outcome.
    void sendMessageToRoom(const Text& message);
    // As "text/plain"; an empty function throws the invalid-argument exception.
    void sendMessageToRoom(const Text& message, const SendCallback& callback);
    // An absent MIME type or an empty function throws the invalid-argument exception, the type first.
    void sendMessageToRoom(const Text& message, const Text& mimeType, const SendCallback& callback);
    // Empty ids set no bound. An empty function throws the invalid-argument exception.
    void getMessages(uint32_t batchSize, const Text& afterMessageId, const Text& beforeMessageId,
                     const MessagesCallback& callback);

private:
    const std::shared_ptr<chat::RoomChatService> wrappedRoomChatService_;
};

}  // namespace facade
}  // namespace tavrin
