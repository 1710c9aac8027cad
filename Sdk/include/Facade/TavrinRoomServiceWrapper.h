#pragma once

#include "Sdk/Facade/TavrinRequestStatus.h"
#include "Sdk/Facade/TavrinStreamType.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Facade/TavrinTrackState.h"
#include "Sdk/Room/RoomService.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace facade {

class TavrinMemberWrapper;
class TavrinObservableRoomWrapper;
class TavrinRoomOptions;
class TavrinRoomWrapper;
class TavrinStreamWrapper;

// Looks up, creates, joins, leaves and destroys rooms for one session. Every function receives a new
// wrapper over the room service first (this one in an immediate reply to a missing argument).
class TavrinRoomServiceWrapper : public std::enable_shared_from_this<TavrinRoomServiceWrapper> {
public:
    using Text = TavrinString;
    using Self = std::shared_ptr<TavrinRoomServiceWrapper>;
    using RoomCallback = std::function<void(const Self& roomService, TavrinRequestStatus status,
                                            const std::shared_ptr<TavrinRoomWrapper>& room)>;
    using LeaveRoomCallback = std::function<void(const Self& roomService, TavrinRequestStatus status)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinRoomServiceWrapper(const std::shared_ptr<room::RoomService>& roomService);

    std::shared_ptr<TavrinMemberWrapper> getSelf() const;
    // The active room, as a new room wrapper, null while none is.
    std::shared_ptr<TavrinObservableRoomWrapper> getObservableActiveRoom() const;
    // An empty function throws the invalid-argument exception; with neither id nor alias, or without options,
    // the function hears 400 at once.
    void getRoomInfo(const Text& roomId, const Text& alias, const RoomCallback& callback);
    void createRoom(const std::shared_ptr<TavrinRoomOptions>& options, const RoomCallback& callback);
    void joinRoom(const Text& roomId, const Text& alias, const RoomCallback& callback);
    void leaveRoom(const LeaveRoomCallback& callback);
    void destroyRoom(const LeaveRoomCallback& callback);
    // A local stream object; an absent URI throws the invalid-argument exception.
    std::shared_ptr<TavrinStreamWrapper> createStream(const Text& streamUri, TavrinStreamType type,
                                                      TavrinTrackState audioState, TavrinTrackState videoState);

    std::shared_ptr<room::RoomService> wrappedRoomService() const { return wrappedRoomService_; }

private:
    // This wrapper when it is shared, else a new one over the same room service.
    Self Itself();

    const std::shared_ptr<room::RoomService> wrappedRoomService_;
};

}  // namespace facade
}  // namespace tavrin
