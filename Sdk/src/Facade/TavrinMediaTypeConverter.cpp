#include "Sdk/Facade/TavrinMediaTypeConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::MediaType TavrinMediaTypeConverter::fromObjCEnum(TavrinMediaType value) {
    if (static_cast<uint64_t>(value) < 2u) {
        return static_cast<tavrin::kovra::MediaType>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinMediaType [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinMediaType TavrinMediaTypeConverter::fromCppEnum(tavrin::kovra::MediaType value) {
    if (static_cast<uint32_t>(value) < 2u) {
        return static_cast<TavrinMediaType>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ MediaType [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
