#pragma once

#include "Sdk/Facade/TavrinPolarPattern.h"

#include "Sdk/Kovra/PolarPattern.h"

namespace tavrin {
namespace facade {

// Between TavrinPolarPattern and the core's value of the same number; any other number throws TavrinException.
class TavrinPolarPatternConverter {
public:
    TavrinPolarPatternConverter() = delete;

    static tavrin::kovra::PolarPattern fromObjCEnum(TavrinPolarPattern value);
    static TavrinPolarPattern fromCppEnum(tavrin::kovra::PolarPattern value);
};

}  // namespace facade
}  // namespace tavrin
