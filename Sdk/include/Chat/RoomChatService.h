#pragma once

#include "Sdk/Chat/ChatMessage.h"
#include "Sdk/Common/Observable.h"
#include "Sdk/Common/RequestStatus.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace chat {

// The chat of the room that a room service has active. Callbacks run on the service's own dispatcher,
// except the answer of GetMessages when no room is active, which comes on the calling thread.
class RoomChatService {
public:
    using ChatMessages = std::list<std::shared_ptr<ChatMessage>>;
    // 200 and an empty text when the backend took the message; otherwise a status and why.
    using SendMessageToRoomCallback = std::function<void(common::RequestStatus, const std::string&)>;
    using GetMessagesCallback =
        std::function<void(const std::shared_ptr<RoomChatService>&, const std::vector<std::shared_ptr<ChatMessage>>&,
                           common::RequestStatus)>;

    virtual ~RoomChatService() = default;

    // False until a room is active, and again once no room is.
    virtual std::shared_ptr<common::Observable<bool>> GetObservableChatEnabled() const = 0;
    // Announces each chat message added to the list after subscribing; it holds no value of its own.
    virtual std::shared_ptr<common::Observable<std::shared_ptr<ChatMessage>>> GetObservableLastChatMessage() const = 0;
    // The active room's latest messages (at most 200), ordered by message id, oldest first.
    virtual std::shared_ptr<common::Observable<ChatMessages>> GetObservableChatMessages() const = 0;
    // Sends a "text/plain" message.
    virtual void SendMessageToRoom(const std::string& message, const SendMessageToRoomCallback& callback) = 0;
    virtual void SendMessageToRoom(const std::string& message, const std::string& mimeType,
                                   const SendMessageToRoomCallback& callback) = 0;
    // One page of the active room's history; an empty id is not given. The page is not merged into the list.
    virtual void GetMessages(uint64_t batchSize, const std::string& afterMessageId, const std::string& beforeMessageId,
                             const GetMessagesCallback& callback) = 0;
};

}  // namespace chat
}  // namespace tavrin
