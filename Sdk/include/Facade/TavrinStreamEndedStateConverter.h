#pragma once

#include "Sdk/Facade/TavrinStreamEndedState.h"

#include "Sdk/Kovra/StreamEndedState.h"

namespace tavrin {
namespace facade {

// Between TavrinStreamEndedState and the core's value of the same number; any other number throws TavrinException.
class TavrinStreamEndedStateConverter {
public:
    TavrinStreamEndedStateConverter() = delete;

    static tavrin::kovra::StreamEndedState fromObjCEnum(TavrinStreamEndedState value);
    static TavrinStreamEndedState fromCppEnum(tavrin::kovra::StreamEndedState value);
};

}  // namespace facade
}  // namespace tavrin
