#pragma once

#include "Sdk/Facade/TavrinMediaFormat.h"

#include "Sdk/Kovra/MediaFormat.h"

namespace tavrin {
namespace facade {

// Between TavrinMediaFormat and the core's value of the same number; any other number throws TavrinException.
class TavrinMediaFormatConverter {
public:
    TavrinMediaFormatConverter() = delete;

    static tavrin::kovra::MediaFormat fromObjCEnum(TavrinMediaFormat value);
    static TavrinMediaFormat fromCppEnum(tavrin::kovra::MediaFormat value);
};

}  // namespace facade
}  // namespace tavrin
