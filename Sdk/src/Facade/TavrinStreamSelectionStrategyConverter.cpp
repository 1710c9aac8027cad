/*
 * Converts the stream selection strategy between facade and core by its number. With just two
 * cases, only 0 and 1 get through; every other number ends in a failure that reports it. The
 * limits are written out in each direction and are not derived from the enums, so they must be
 * kept in step by hand.
 */
#include "Sdk/Facade/TavrinStreamSelectionStrategyConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

#include <sstream>

namespace tavrin {
namespace facade {

tavrin::express::StreamSelectionStrategy TavrinStreamSelectionStrategyConverter::fromObjCEnum(
    TavrinStreamSelectionStrategy value) {
    // One comparison is enough for both ends, as a negative value becomes larger than any limit
    // once unsigned: 1 passes, 2 and -1 do not.
    if (static_cast<uint64_t>(value) < 2u) {
        return static_cast<tavrin::express::StreamSelectionStrategy>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert Obj-C TavrinStreamSelectionStrategy [" << static_cast<int64_t>(value) << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

TavrinStreamSelectionStrategy TavrinStreamSelectionStrategyConverter::fromCppEnum(
    tavrin::express::StreamSelectionStrategy value) {
    if (static_cast<uint32_t>(value) < 2u) {
        return static_cast<TavrinStreamSelectionStrategy>(value);
    }
    std::ostringstream message;
    TavrinEnumConversionFailure::PrepareStream(message);
    message << "Unable to convert C++ StreamSelectionStrategy [" << value << "]";
    TavrinEnumConversionFailure::FailStreamed(message, __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
