/*
 * Gives facade callers a read-only view of a core room. The constructor stores one shared pointer
 * to a const room, and each getter asks that room anew. The room id comes back as a converted
 * string, the other properties as observable wrappers built around what the core returns.
 */
#include "Sdk/Facade/TavrinImmutableRoomWrapper.h"

#include "Sdk/Facade/TavrinObservableMembersWrapper.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinImmutableRoomWrapper::TavrinImmutableRoomWrapper(const std::shared_ptr<const room::Room>& immutableRoom)
    : wrappedImmutableRoom_(immutableRoom) {
    // The getters dereference the pointer without a test of their own, so a null room has to be
    // stopped here.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedImmutableRoom_, "room", Error);
}

TavrinString TavrinImmutableRoomWrapper::getRoomId() const {
    return TavrinStringHelper::fromUtf8(wrappedImmutableRoom_->GetRoomId());
}

// Each call makes a new wrapper, so two calls return different pointers even for the same room.
// Callers should not compare these results by address; the same holds for the other observable
// getters.
std::shared_ptr<TavrinObservableStringWrapper> TavrinImmutableRoomWrapper::getObservableAlias() const {
    return std::make_shared<TavrinObservableStringWrapper>(wrappedImmutableRoom_->GetObservableAlias());
}

std::shared_ptr<TavrinObservableStringWrapper> TavrinImmutableRoomWrapper::getObservableName() const {
    return std::make_shared<TavrinObservableStringWrapper>(wrappedImmutableRoom_->GetObservableName());
}

std::shared_ptr<TavrinObservableStringWrapper> TavrinImmutableRoomWrapper::getObservableDescription() const {
    return std::make_shared<TavrinObservableStringWrapper>(wrappedImmutableRoom_->GetObservableDescription());
}

std::shared_ptr<TavrinObservableRoomTypeWrapper> TavrinImmutableRoomWrapper::getObservableType() const {
    return std::make_shared<TavrinObservableRoomTypeWrapper>(wrappedImmutableRoom_->GetObservableType());
}

// Members use a wrapper class with its own header, not one of the value wrappers from
// TavrinObservableWrapper.h.
std::shared_ptr<TavrinObservableMembersWrapper> TavrinImmutableRoomWrapper::getObservableMembers() const {
    return std::make_shared<TavrinObservableMembersWrapper>(wrappedImmutableRoom_->GetObservableMembers());
}

std::shared_ptr<TavrinObservableStringWrapper> TavrinImmutableRoomWrapper::getObservableBridgeId() const {
    return std::make_shared<TavrinObservableStringWrapper>(wrappedImmutableRoom_->GetObservableBridgeId());
}

std::shared_ptr<TavrinObservableStringWrapper> TavrinImmutableRoomWrapper::getObservablPin() const {
    return std::make_shared<TavrinObservableStringWrapper>(wrappedImmutableRoom_->GetObservablePin());
}

// The size is exposed through the NSUInteger wrapper, so the core's observable must be one that
// this wrapper's constructor accepts.
std::shared_ptr<TavrinObservableNSUIntegerWrapper> TavrinImmutableRoomWrapper::getObservableEstimatedSize() const {
    return std::make_shared<TavrinObservableNSUIntegerWrapper>(wrappedImmutableRoom_->GetObservableEstimatedSize());
}

}  // namespace facade
}  // namespace tavrin
