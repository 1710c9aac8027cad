#include "Sdk/Facade/TavrinRendererStartStatusConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::kovra::RendererStartStatus TavrinRendererStartStatusConverter::fromObjCEnum(TavrinRendererStartStatus value) {
    switch (static_cast<int64_t>(value)) {
        case 200:
        case 400:
        case 410:
        case 500:
        case 504:
            return static_cast<tavrin::kovra::RendererStartStatus>(value);
        default:
            break;
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinRendererStartStatus [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinRendererStartStatus TavrinRendererStartStatusConverter::fromCppEnum(tavrin::kovra::RendererStartStatus value) {
    switch (static_cast<int32_t>(value)) {
        case 200:
        case 400:
        case 410:
        case 500:
        case 504:
            return static_cast<TavrinRendererStartStatus>(value);
        default:
            break;
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ RendererStartStatus [%d]",
                                               static_cast<int>(value), __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
