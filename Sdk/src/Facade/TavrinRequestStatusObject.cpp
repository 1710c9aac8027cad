#include "Sdk/Facade/TavrinRequestStatusObject.h"

#include "Sdk/Facade/TavrinRequestStatusConverter.h"

namespace tavrin {
namespace facade {

TavrinRequestStatusObject::TavrinRequestStatusObject(const common::RequestStatus* cppRequestStatus)
    : status_(TavrinRequestStatusConverter::fromCppEnum(*cppRequestStatus)) {}

TavrinRequestStatusObject::TavrinRequestStatusObject(TavrinRequestStatus tavrinRequestStatus)
    : status_(tavrinRequestStatus) {}

common::RequestStatus TavrinRequestStatusObject::getCppRequestStatus() const {
    return TavrinRequestStatusConverter::fromObjCEnum(status_);
}

}  // namespace facade
}  // namespace tavrin
