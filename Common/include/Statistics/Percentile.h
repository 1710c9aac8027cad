#pragma once

#include <cstdint>

namespace tavrin {
namespace statistics {

// A whole number of percent.
struct Percentile {
    uint64_t value = 0;
};

}  // namespace statistics
}  // namespace tavrin
