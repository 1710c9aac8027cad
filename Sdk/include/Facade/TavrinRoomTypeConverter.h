#pragma once

#include "Sdk/Facade/TavrinRoomType.h"

#include "Sdk/Room/RoomType.h"

namespace tavrin {
namespace facade {

// Between TavrinRoomType and the core's value of the same number; any other number throws TavrinException.
class TavrinRoomTypeConverter {
public:
    TavrinRoomTypeConverter() = delete;

    static tavrin::room::RoomType fromObjCEnum(TavrinRoomType value);
    static TavrinRoomType fromCppEnum(tavrin::room::RoomType value);
};

}  // namespace facade
}  // namespace tavrin
