#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// Where a capture device sits. Numbered like the core's; crosses only through TavrinLocationConverter.
enum class TavrinLocation : int64_t {
    Automatic = 0,
    Upper = 1,
    Lower = 2,
};

}  // namespace facade
}  // namespace tavrin
