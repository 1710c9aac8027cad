#pragma once

#include "Sdk/Facade/TavrinMediaType.h"

#include "Sdk/Kovra/MediaType.h"

namespace tavrin {
namespace facade {

// Between TavrinMediaType and the core's value of the same number; any other number throws TavrinException.
class TavrinMediaTypeConverter {
public:
    TavrinMediaTypeConverter() = delete;

    static tavrin::kovra::MediaType fromObjCEnum(TavrinMediaType value);
    static TavrinMediaType fromCppEnum(tavrin::kovra::MediaType value);
};

}  // namespace facade
}  // namespace tavrin
