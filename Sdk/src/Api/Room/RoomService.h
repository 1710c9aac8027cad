#pragma once

#include "Api/Protocol/IProtocol.h"

#include "Sdk/Room/RoomService.h"

#include "Common/Event/EventHandler.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

// The SDK's own room service: the one that talks to the backend through a protocol client. What other parts
// of the SDK reach beneath any decorators is its protocol client and its re-joined event, which it raises
// after it has joined its room again following a reconnection. The room operations belong to the concrete
// service built on this class.
class RoomService : public tavrin::room::RoomService, public std::enable_shared_from_this<RoomService> {
public:
    using RoomReJoinedEventHandler = event::EventHandler<>;

    const std::shared_ptr<api::protocol::IProtocol>& GetProtocol() const { return protocol_; }
    const std::shared_ptr<RoomReJoinedEventHandler>& GetRoomReJoinedEventHandler() const {
        return roomReJoinedEventHandler_;
    }

protected:
    RoomService(std::shared_ptr<api::protocol::IProtocol> protocol,
                std::shared_ptr<RoomReJoinedEventHandler> roomReJoinedEventHandler)
        : protocol_(std::move(protocol)), roomReJoinedEventHandler_(std::move(roomReJoinedEventHandler)) {}

private:
    const std::shared_ptr<api::protocol::IProtocol> protocol_;
    const std::shared_ptr<RoomReJoinedEventHandler> roomReJoinedEventHandler_;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
