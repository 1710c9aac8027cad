#pragma once

#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Room/Room.h"

#include <memory>

namespace tavrin {
namespace facade {

class TavrinRoomWrapper;

// The active room: a new room wrapper for a room, null for none; null sets no room.
class TavrinObservableRoomWrapper final
    : public TavrinObservableWrapper<std::shared_ptr<room::Room>, std::shared_ptr<TavrinRoomWrapper>,
                                     TavrinObservableRoomWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableRoomWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    static std::shared_ptr<TavrinRoomWrapper> convertToObjCType(const std::shared_ptr<room::Room>* value);
    static std::shared_ptr<room::Room> convertToCppType(const std::shared_ptr<TavrinRoomWrapper>& value);
};

}  // namespace facade
}  // namespace tavrin
