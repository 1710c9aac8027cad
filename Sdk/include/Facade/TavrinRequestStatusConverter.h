#pragma once

#include "Sdk/Facade/TavrinRequestStatus.h"

#include "Sdk/Common/RequestStatus.h"

namespace tavrin {
namespace facade {

// Between TavrinRequestStatus and the core's value of the same number; any other number throws TavrinException.
class TavrinRequestStatusConverter {
public:
    TavrinRequestStatusConverter() = delete;

    static tavrin::common::RequestStatus fromObjCEnum(TavrinRequestStatus value);
    static TavrinRequestStatus fromCppEnum(tavrin::common::RequestStatus value);
};

}  // namespace facade
}  // namespace tavrin
