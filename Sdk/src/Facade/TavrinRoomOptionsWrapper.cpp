/*
 * Shares ownership of the core's read-only room options and refuses an empty pointer, so
 * roomOptions() can be dereferenced without a check.
 */
#include "Facade/TavrinRoomOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinRoomOptionsWrapper::TavrinRoomOptionsWrapper(const std::shared_ptr<const room::RoomOptions>& roomOptions)
    : wrappedRoomOptions_(roomOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedRoomOptions_, "roomOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
