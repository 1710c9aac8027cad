/*
 * Converts stream types by number between the facade, as used when creating a stream, and the
 * core, as used when reading a stream's type back. The three cases must have equal numbers in both
 * enums.
 */
#include "Sdk/Facade/TavrinStreamTypeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::room::StreamType TavrinStreamTypeConverter::fromObjCEnum(TavrinStreamType value) {
    // Accepts 0, 1 and 2; 3 is refused, and so is -1, which the cast makes huge.
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::room::StreamType>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinStreamType [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinStreamType TavrinStreamTypeConverter::fromCppEnum(tavrin::room::StreamType value) {
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinStreamType>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ StreamType [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
