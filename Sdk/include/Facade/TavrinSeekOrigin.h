#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// Where a seek offset counts from. Numbered like the core's; crosses only through TavrinSeekOriginConverter.
enum class TavrinSeekOrigin : int64_t {
    Beginning = 0,
    Current = 1,
    End = 2,
};

}  // namespace facade
}  // namespace tavrin
