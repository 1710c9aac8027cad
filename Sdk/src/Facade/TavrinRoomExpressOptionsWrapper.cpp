#include "Facade/TavrinRoomExpressOptionsWrapper.h"

#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

TavrinRoomExpressOptionsWrapper::TavrinRoomExpressOptionsWrapper(
    const std::shared_ptr<const express::RoomExpressOptions>& roomExpressOptions)
    : wrappedRoomExpressOptions_(roomExpressOptions) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedRoomExpressOptions_, "roomExpressOptions", Error);
}

}  // namespace facade
}  // namespace tavrin
