#pragma once

#include "../Support/NullProtocol.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// A protocol client that sends nothing: it keeps the room conversation listeners in a real event
// handler and a copy of each listener given, so a test can call one after its registration is gone.
class FakeProtocol : public NullProtocol {
public:
    using RoomConversationEvent = api::protocol::IProtocol::RoomConversationEventHandler;

    std::unique_ptr<disposable::IDisposable> RegisterRoomConversationEventHandler(
        const RoomConversationEvent::InternalDelegateType& listener) const override {
        roomConversationListeners_.push_back(listener);
        return roomConversationEvent_->AddListener(listener, "test");
    }

    const std::shared_ptr<RoomConversationEvent>& GetRoomConversationEvent() const { return roomConversationEvent_; }
    const std::vector<RoomConversationEvent::InternalDelegateType>& GetRoomConversationListeners() const {
        return roomConversationListeners_;
    }

    void Print(std::ostream* stream) const override { *stream << "FakeProtocol"; }

private:
    const std::shared_ptr<RoomConversationEvent> roomConversationEvent_ =
        std::make_shared<RoomConversationEvent>(disposables_);
    mutable std::vector<RoomConversationEvent::InternalDelegateType> roomConversationListeners_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
