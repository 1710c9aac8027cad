#pragma once

#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Room/RoomService.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace disposable {
class DisposableFactory;
class DisposableList;
}  // namespace disposable
namespace sdk {
namespace api {
namespace express {

// The room service Room Express hands out and caches: it forwards everything to the inner service, hands
// callers itself in place of the inner service, and holds, for its own life, the subscriptions that must last
// as long as it (the member-list subscriptions of joins). A result that arrives after it is gone is dropped.
// Owned by a shared pointer.
class ExpressRoomService final : public tavrin::room::RoomService,
                                 public ITransparentDecorator<tavrin::room::RoomService, std::shared_ptr>,
                                 public std::enable_shared_from_this<ExpressRoomService> {
public:
    using DestructionCallback = std::function<void(uint64_t)>;

    // The disposable factory is accepted and not kept. The destruction callback is called with the id
    // first thing in the destructor.
    ExpressRoomService(const std::shared_ptr<tavrin::room::RoomService>& roomService,
                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory, uint64_t id,
                       const DestructionCallback& destructionCallback);
    ExpressRoomService(const ExpressRoomService&) = delete;
    ExpressRoomService& operator=(const ExpressRoomService&) = delete;
    ~ExpressRoomService() override;

    std::shared_ptr<tavrin::room::Member> GetSelf() const override;
    std::shared_ptr<tavrin::room::Member> GetReconciledSelf() const override;
    std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::room::Room>>> GetObservableActiveRoom()
        const override;
    void GetRoomInfo(const std::string& roomId, const std::string& alias, const GetRoomInfoCallback& callback) override;
    void CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options,
                    const CreateRoomCallback& callback) override;
    void JoinRoom(const std::string& roomId, const std::string& alias, const JoinRoomCallback& callback) override;
    void LeaveRoom(const LeaveRoomCallback& callback) override;
    void DestroyRoom(const DestroyRoomCallback& callback) override;
    std::shared_ptr<tavrin::room::Stream> CreateStream(const std::string& uri, const tavrin::room::StreamType& type,
                                                       const tavrin::room::TrackState& audioState,
                                                       const tavrin::room::TrackState& videoState) override;
    std::shared_ptr<tavrin::room::RoomService> GetInner() const override { return roomService_; }

    uint64_t GetId() const { return id_; }
    // Disposed, the most recently added first, when the service goes.
    disposable::DisposableList& GetDisposables() const { return *disposables_; }

private:
    // The caller's callback, called with this decorator in place of the inner service while it lives.
    GetRoomInfoCallback WrapRoomCallback(const GetRoomInfoCallback& callback);
    LeaveRoomCallback WrapStatusCallback(const LeaveRoomCallback& callback);

    std::shared_ptr<tavrin::room::RoomService> roomService_;
    const uint64_t id_;
    DestructionCallback destructionCallback_;
    std::unique_ptr<disposable::DisposableList> disposables_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
