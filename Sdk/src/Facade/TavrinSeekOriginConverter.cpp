/*
 * Maps seek origins between facade and core by casting the number, after checking that it is 0, 1
 * or 2. Other numbers end in a conversion failure whose message names the direction and the value.
 */
#include "Sdk/Facade/TavrinSeekOriginConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::kovra::SeekOrigin TavrinSeekOriginConverter::fromObjCEnum(TavrinSeekOrigin value) {
    // As an unsigned number, -1 is 18446744073709551615 and so fails the same test as 3.
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::kovra::SeekOrigin>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    // The signed cast makes a negative value readable again, as [-1].
    message << "Unable to convert Obj-C TavrinSeekOrigin [" << static_cast<int64_t>(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinSeekOrigin TavrinSeekOriginConverter::fromCppEnum(tavrin::kovra::SeekOrigin value) {
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinSeekOrigin>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert C++ SeekOrigin [" << value << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
