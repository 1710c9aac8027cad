#pragma once

#include "Sdk/Facade/TavrinStreamType.h"

#include "Sdk/Room/StreamType.h"

namespace tavrin {
namespace facade {

// Between TavrinStreamType and the core's value of the same number; any other number throws TavrinException.
class TavrinStreamTypeConverter {
public:
    TavrinStreamTypeConverter() = delete;

    static tavrin::room::StreamType fromObjCEnum(TavrinStreamType value);
    static TavrinStreamType fromCppEnum(tavrin::room::StreamType value);
};

}  // namespace facade
}  // namespace tavrin
