#pragma once

#include "Sdk/Facade/TavrinStreamSelectionStrategy.h"

#include "Sdk/Express/StreamSelectionStrategy.h"

namespace tavrin {
namespace facade {

// Between TavrinStreamSelectionStrategy and the core's value of the same number; any other number throws
// TavrinException.
class TavrinStreamSelectionStrategyConverter {
public:
    TavrinStreamSelectionStrategyConverter() = delete;

    static tavrin::express::StreamSelectionStrategy fromObjCEnum(TavrinStreamSelectionStrategy value);
    static TavrinStreamSelectionStrategy fromCppEnum(tavrin::express::StreamSelectionStrategy value);
};

}  // namespace facade
}  // namespace tavrin
