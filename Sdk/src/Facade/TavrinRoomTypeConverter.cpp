/*
 * Converts room types between the facade's enum and the core's by number. Both enums must
 * therefore number their cases alike, and both limits must be raised together when a case is
 * added.
 */
#include "Sdk/Facade/TavrinRoomTypeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::room::RoomType TavrinRoomTypeConverter::fromObjCEnum(TavrinRoomType value) {
    // The unsigned cast lets one comparison reject both ends: 4 passes, 5 fails, and -1 becomes a
    // huge number and fails too.
    if (static_cast<uint64_t>(value) < 5u) {
        return static_cast<tavrin::room::RoomType>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinRoomType [%ld]", static_cast<long>(value),
                                               __FILE__, __LINE__);
}

TavrinRoomType TavrinRoomTypeConverter::fromCppEnum(tavrin::room::RoomType value) {
    if (static_cast<uint32_t>(value) < 5u) {
        return static_cast<TavrinRoomType>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ RoomType [%d]", static_cast<int>(value), __FILE__,
                                               __LINE__);
}

}  // namespace facade
}  // namespace tavrin
