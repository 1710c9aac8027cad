#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// How a device constraint bounds its capability. Numbered like the core's; crosses only through
// TavrinDeviceConstraint::fromObjCEnum and fromCppEnum.
enum class TavrinConstraintType : int64_t {
    Min = 0,
    Max = 1,
    Exact = 2,
    Ideal = 3,
};

}  // namespace facade
}  // namespace tavrin
