/*
 * Stores the core's join-room options and refuses an empty pointer at construction, so code
 * reading them later gets a non-null pointer.
 */
#include "Facade/TavrinJoinRoomOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinJoinRoomOptionsWrapper::TavrinJoinRoomOptionsWrapper(
    const std::shared_ptr<const express::JoinRoomOptions>& joinRoomOptions)
    : wrappedJoinRoomOptions_(joinRoomOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedJoinRoomOptions_, "joinRoomOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
