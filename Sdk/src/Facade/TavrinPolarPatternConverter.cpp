#include "Sdk/Facade/TavrinPolarPatternConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::PolarPattern TavrinPolarPatternConverter::fromObjCEnum(TavrinPolarPattern value) {
    if (static_cast<uint64_t>(value) < 4u) {
        return static_cast<tavrin::kovra::PolarPattern>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinPolarPattern [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinPolarPattern TavrinPolarPatternConverter::fromCppEnum(tavrin::kovra::PolarPattern value) {
    if (static_cast<uint32_t>(value) < 4u) {
        return static_cast<TavrinPolarPattern>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ PolarPattern [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
