#pragma once

#include "Api/Room/RoomService.h"

#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/ITransparentDecorator.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/RoomService.h"

#include <atomic>
#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace test {

// A room with a fixed id and little else. The text getters share one property, while type, members
// and estimated size are null pointers, so code handed this room must not dereference those three.
class FakeRoom : public tavrin::room::Room {
public:
    explicit FakeRoom(std::string roomId) : roomId_(std::move(roomId)) {}

    const std::string& GetRoomId() const override { return roomId_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableAlias() const override { return text_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableName() const override { return text_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableDescription() const override { return text_; }
    std::shared_ptr<tavrin::common::Observable<tavrin::room::RoomType>> GetObservableType() const override {
        return nullptr;
    }
    std::shared_ptr<tavrin::common::Observable<Members>> GetObservableMembers() const override { return nullptr; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableBridgeId() const override { return text_; }
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservablePin() const override { return text_; }
    std::shared_ptr<tavrin::common::Observable<unsigned long>> GetObservableEstimatedSize() const override {
        return nullptr;
    }
    void CommitChanges(const CommitCallback&) override {}
    void Reload() override {}

private:
    const std::string roomId_;
    // One object serves alias, name, description, bridge id and PIN, so a subscriber to one of
    // them observes the same property as a subscriber to another.
    const std::shared_ptr<api::common::HotObservableProperty<std::string>> text_ =
        api::common::HotObservableProperty<std::string>::CreateHotObservableProperty("");
};

using ActiveRoomProperty = api::common::HotObservableProperty<std::shared_ptr<tavrin::room::Room>>;

// A room service whose only working part is its active room, which the test sets; it counts the reads.
template <typename Base>
class ActiveRoomOnly : public Base {
public:
    // Passes on whatever the base needs: nothing for the plain interface, the inner service for
    // the decorator, the protocol and the re-joined event for the SDK class.
    template <typename... Args>
    explicit ActiveRoomOnly(Args&&... args) : Base(std::forward<Args>(args)...) {}

    void SetActiveRoom(const std::string& roomId) {
        // An empty id means no active room. Another id makes a new FakeRoom on each call, so
        // setting "room-a" twice gives two distinct objects with equal ids.
        activeRoom_->SetValue(roomId.empty() ? nullptr : std::make_shared<FakeRoom>(roomId));
    }
    int ActiveRoomReads() const { return activeRoomReads_; }

    std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::room::Room>>> GetObservableActiveRoom()
        const override {
        // Counts requests for the observable, not reads of its value: code that keeps the returned
        // pointer and reads the value ten times adds one.
        ++activeRoomReads_;
        return activeRoom_;
    }
    std::shared_ptr<tavrin::room::Member> GetSelf() const override { return nullptr; }
    std::shared_ptr<tavrin::room::Member> GetReconciledSelf() const override { return nullptr; }
    void GetRoomInfo(const std::string&, const std::string&,
                     const tavrin::room::RoomService::GetRoomInfoCallback&) override {}
    void CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>&,
                    const tavrin::room::RoomService::CreateRoomCallback&) override {}
    void JoinRoom(const std::string&, const std::string&, const tavrin::room::RoomService::JoinRoomCallback&) override {
    }
    void LeaveRoom(const tavrin::room::RoomService::LeaveRoomCallback&) override {}
    void DestroyRoom(const tavrin::room::RoomService::DestroyRoomCallback&) override {}
    std::shared_ptr<tavrin::room::Stream> CreateStream(const std::string&, const tavrin::room::StreamType&,
                                                       const tavrin::room::TrackState&,
                                                       const tavrin::room::TrackState&) override {
        return nullptr;
    }

private:
    // Starts with a null room, so the service is in no room until SetActiveRoom is called.
    const std::shared_ptr<ActiveRoomProperty> activeRoom_ =
        ActiveRoomProperty::CreateHotObservableProperty(std::shared_ptr<tavrin::room::Room>());
    // Mutable because the getter is const, and atomic so that the getter may run on another thread
    // than the one asking for the count.
    mutable std::atomic<int> activeRoomReads_{0};
};

// Stands in for the SDK's room service: the same class, with the room operations idle.
class SdkRoomServiceBase : public api::room::RoomService {
public:
    SdkRoomServiceBase(std::shared_ptr<api::protocol::IProtocol> protocol,
                       std::shared_ptr<RoomReJoinedEventHandler> roomReJoinedEvent)
        : api::room::RoomService(std::move(protocol), std::move(roomReJoinedEvent)) {}
};
using FakeSdkRoomService = ActiveRoomOnly<SdkRoomServiceBase>;

// A room service of the application's own making.
using ForeignRoomService = ActiveRoomOnly<tavrin::room::RoomService>;

// A transparent decorator with an active room of its own.
class DecoratorBase : public tavrin::room::RoomService, public api::ITransparentDecorator<tavrin::room::RoomService> {
public:
    explicit DecoratorBase(std::shared_ptr<tavrin::room::RoomService> inner) : inner_(std::move(inner)) {}

    // The wrapped service keeps its own active room. Setting the decorator's leaves that one as it
    // was, so a test can tell which of the two was used.
    std::shared_ptr<tavrin::room::RoomService> GetInner() const override { return inner_; }

private:
    const std::shared_ptr<tavrin::room::RoomService> inner_;
};
using FakeDecorator = ActiveRoomOnly<DecoratorBase>;

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
