#pragma once

#include "Sdk/Chat/ChatMessage.h"
#include "Sdk/Common/Observable.h"

#include <memory>

namespace tavrin {
namespace chat {

// The chat of the room that a room service has active.
class RoomChatService {
public:
    virtual ~RoomChatService() = default;

    // Announces each chat message as it arrives; it holds no value of its own.
    virtual std::shared_ptr<common::Observable<std::shared_ptr<ChatMessage>>> GetObservableLastChatMessage() const = 0;
};

}  // namespace chat
}  // namespace tavrin
