#include "Sdk/Facade/TavrinRequestStatusConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::common::RequestStatus TavrinRequestStatusConverter::fromObjCEnum(TavrinRequestStatus value) {
    switch (static_cast<int64_t>(value)) {
        case 200:
        case 299:
        case 400:
        case 401:
        case 409:
        case 410:
        case 412:
        case 417:
        case 429:
        case 499:
        case 500:
        case 503:
        case 504:
        case 599:
            return static_cast<tavrin::common::RequestStatus>(value);
        default:
            break;
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinRequestStatus [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinRequestStatus TavrinRequestStatusConverter::fromCppEnum(tavrin::common::RequestStatus value) {
    switch (static_cast<int32_t>(value)) {
        case 200:
        case 299:
        case 400:
        case 401:
        case 409:
        case 410:
        case 412:
        case 417:
        case 429:
        case 499:
        case 500:
        case 503:
        case 504:
        case 599:
            return static_cast<TavrinRequestStatus>(value);
        default:
            break;
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ RequestStatus [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
