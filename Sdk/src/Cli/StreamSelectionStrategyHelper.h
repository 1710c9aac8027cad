#pragma once

#include "Sdk/Express/StreamSelectionStrategy.h"

#include <string>

namespace tavrin {
namespace sdk {
namespace cli {

class StreamSelectionStrategyHelper {
public:
    // "highavailability" or "mostrecent" in any letter case; false with *value untouched otherwise.
    static bool TryFromString(const std::string& text, tavrin::express::StreamSelectionStrategy* value);
};

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
