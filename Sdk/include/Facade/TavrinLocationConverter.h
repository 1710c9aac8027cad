#pragma once

#include "Sdk/Facade/TavrinLocation.h"

#include "Sdk/Kovra/Location.h"

namespace tavrin {
namespace facade {

// Between TavrinLocation and the core's value of the same number; any other number throws TavrinException.
class TavrinLocationConverter {
public:
    TavrinLocationConverter() = delete;

    static tavrin::kovra::Location fromObjCEnum(TavrinLocation value);
    static TavrinLocation fromCppEnum(tavrin::kovra::Location value);
};

}  // namespace facade
}  // namespace tavrin
