/*
 * Forwards room operations to an underlying room service while presenting itself to callers as the
 * service. Queries pass straight through, whereas asynchronous calls have their callbacks wrapped
 * so that they receive this object instead of the inner service. The wrappers hold it weakly, so a
 * result that arrives after its destruction is dropped. On destruction it announces its id through
 * the callback given at construction.
 */
#include "Api/Express/ExpressRoomService.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

ExpressRoomService::ExpressRoomService(
    const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/, uint64_t id,
    const DestructionCallback& destructionCallback)
    : roomService_(roomService),
      id_(id),
      destructionCallback_(destructionCallback),
      disposables_(std::make_unique<disposable::DisposableList>()) {
    // A throw from either check means the destructor does not run, so the destruction callback is
    // not invoked for an object that was never completed.
    TAVRIN_CHECK(roomService_, "Room service cannot be null");
    TAVRIN_CHECK(destructionCallback_, "Destruction callback cannot be null");
}

ExpressRoomService::~ExpressRoomService() {
    // Called without a test because the constructor rejects an empty callback. It runs first,
    // while the room service is still held, but weak pointers to this object have already expired,
    // so the receiver can rely on the id alone.
    destructionCallback_(id_);
    disposables_->Dispose();
    disposables_.reset();
    // Drops whatever the callback captured before the room service is released.
    destructionCallback_ = nullptr;
    roomService_.reset();
}

std::shared_ptr<tavrin::room::Member> ExpressRoomService::GetSelf() const {
    return roomService_->GetSelf();
}

std::shared_ptr<tavrin::room::Member> ExpressRoomService::GetReconciledSelf() const {
    return roomService_->GetReconciledSelf();
}

std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::room::Room>>>
ExpressRoomService::GetObservableActiveRoom() const {
    return roomService_->GetObservableActiveRoom();
}

void ExpressRoomService::GetRoomInfo(const std::string& roomId, const std::string& alias,
                                     const GetRoomInfoCallback& callback) {
    roomService_->GetRoomInfo(roomId, alias, WrapRoomCallback(callback));
}

void ExpressRoomService::CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options,
                                    const CreateRoomCallback& callback) {
    // Shares the wrapper with GetRoomInfo and JoinRoom, which depends on the three callback types
    // being interchangeable.
    roomService_->CreateRoom(options, WrapRoomCallback(callback));
}

void ExpressRoomService::JoinRoom(const std::string& roomId, const std::string& alias,
                                  const JoinRoomCallback& callback) {
    roomService_->JoinRoom(roomId, alias, WrapRoomCallback(callback));
}

void ExpressRoomService::LeaveRoom(const LeaveRoomCallback& callback) {
    roomService_->LeaveRoom(WrapStatusCallback(callback));
}

void ExpressRoomService::DestroyRoom(const DestroyRoomCallback& callback) {
    roomService_->DestroyRoom(WrapStatusCallback(callback));
}

std::shared_ptr<tavrin::room::Stream> ExpressRoomService::CreateStream(const std::string& uri,
                                                                       const tavrin::room::StreamType& type,
                                                                       const tavrin::room::TrackState& audioState,
                                                                       const tavrin::room::TrackState& videoState) {
    return roomService_->CreateStream(uri, type, audioState, videoState);
}

// Needs a shared pointer to own this object already, because of shared_from_this. The caller must
// keep that ownership until the result arrives, or its callback is not called.
ExpressRoomService::GetRoomInfoCallback ExpressRoomService::WrapRoomCallback(const GetRoomInfoCallback& callback) {
    const std::weak_ptr<ExpressRoomService> weakSelf = shared_from_this();
    return [weakSelf, callback](const std::shared_ptr<tavrin::room::RoomService>&,
                                const tavrin::common::RequestStatus& status,
                                const std::shared_ptr<tavrin::room::Room>& room) {
        // The locked pointer keeps this object alive for the whole callback, even if the callback
        // releases the last outside reference; destruction then follows when self goes out of
        // scope.
        if (const auto self = weakSelf.lock()) {
            callback(self, status, room);
        }
    };
}

// The same weak wrapping for operations that report a status without a room, used by LeaveRoom and
// DestroyRoom.
ExpressRoomService::LeaveRoomCallback ExpressRoomService::WrapStatusCallback(const LeaveRoomCallback& callback) {
    const std::weak_ptr<ExpressRoomService> weakSelf = shared_from_this();
    return [weakSelf, callback](const std::shared_ptr<tavrin::room::RoomService>&,
                                const tavrin::common::RequestStatus& status) {
        if (const auto self = weakSelf.lock()) {
            callback(self, status);
        }
    };
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
