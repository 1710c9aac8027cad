/*
 * Adds the changing operations, commit and reload, to the read-only room wrapper it derives from.
 * Both go straight to the core room, and a commit's outcome comes back through a callback.
 */
#include "Sdk/Facade/TavrinRoomWrapper.h"

#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

namespace {

// The base refuses an empty room with the same message; checked here first so that this unit reports it.
const std::shared_ptr<room::Room>& RoomWrapperChecked(const std::shared_ptr<room::Room>& room) {
    TAVRIN_FACADE_CHECK_NOT_NULL(room, "room", Error);
    return room;
}

}  // namespace

// The check sits in the base's argument because that is evaluated before the base constructor
// runs. It returns the same reference, so base and member share one room.
TavrinRoomWrapper::TavrinRoomWrapper(const std::shared_ptr<room::Room>& room)
    : TavrinImmutableRoomWrapper(RoomWrapperChecked(room)), wrappedRoom_(room) {}

void TavrinRoomWrapper::commitChanges(const CommitCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull("TavrinRoomWrapper::commitChanges:", "callback");
    }
    // The closure owns a copy of callback, so it may outlive this call.
    wrappedRoom_->CommitChanges([callback](const common::RequestStatus& status, const std::string& message) {
        FacadeDelivery::Deliver("TavrinRoomWrapper::commitChanges", [&] {
            const auto publicStatus = FacadeDelivery::Status(status);
            // A message that is not valid UTF-8 becomes a null text, and the callback is still
            // given the status.
            auto text = TavrinStringHelper::fromUtf8(message);
            return [&callback, publicStatus, text] { callback(publicStatus, text); };
        });
    });
}

void TavrinRoomWrapper::reload() {
    wrappedRoom_->Reload();
}

}  // namespace facade
}  // namespace tavrin
