#pragma once

#include "Sdk/Common/Observable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Room/StreamType.h"
#include "Sdk/Room/TrackState.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace room {

class Member;
class Room;
class RoomOptions;
class Stream;

// The rooms of one backend session: the local member, the room it is in, and the requests that create, join,
// leave and destroy rooms. Every callback receives the service it was called on first.
class RoomService {
public:
    using GetRoomInfoCallback = std::function<void(const std::shared_ptr<RoomService>&, const common::RequestStatus&,
                                                   const std::shared_ptr<Room>&)>;
    using CreateRoomCallback = GetRoomInfoCallback;
    using JoinRoomCallback = GetRoomInfoCallback;
    using LeaveRoomCallback = std::function<void(const std::shared_ptr<RoomService>&, const common::RequestStatus&)>;
    using DestroyRoomCallback = LeaveRoomCallback;

    virtual ~RoomService() = default;

    virtual std::shared_ptr<Member> GetSelf() const = 0;
    virtual std::shared_ptr<Member> GetReconciledSelf() const = 0;
    // Holds an empty pointer while no room is active.
    virtual std::shared_ptr<common::Observable<std::shared_ptr<Room>>> GetObservableActiveRoom() const = 0;
    virtual void GetRoomInfo(const std::string& roomId, const std::string& alias,
                             const GetRoomInfoCallback& callback) = 0;
    virtual void CreateRoom(const std::shared_ptr<const RoomOptions>& options, const CreateRoomCallback& callback) = 0;
    virtual void JoinRoom(const std::string& roomId, const std::string& alias, const JoinRoomCallback& callback) = 0;
    virtual void LeaveRoom(const LeaveRoomCallback& callback) = 0;
    virtual void DestroyRoom(const DestroyRoomCallback& callback) = 0;
    virtual std::shared_ptr<Stream> CreateStream(const std::string& uri, const StreamType& type,
                                                 const TrackState& audioState, const TrackState& videoState) = 0;
};

}  // namespace room
}  // namespace tavrin
