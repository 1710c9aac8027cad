#include "Sdk/Facade/TavrinObservableRoomWrapper.h"

#include "Sdk/Facade/TavrinRoomWrapper.h"

namespace tavrin {
namespace facade {

std::shared_ptr<TavrinRoomWrapper> TavrinObservableRoomWrapper::convertToObjCType(
    const std::shared_ptr<room::Room>* value) {
    return *value ? std::make_shared<TavrinRoomWrapper>(*value) : nullptr;
}

std::shared_ptr<room::Room> TavrinObservableRoomWrapper::convertToCppType(
    const std::shared_ptr<TavrinRoomWrapper>& value) {
    return value ? value->wrappedRoom() : nullptr;
}

}  // namespace facade
}  // namespace tavrin
