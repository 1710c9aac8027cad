#pragma once

#include <cstdint>

namespace tavrin {
namespace statistics {

// Handed unchanged to every visited point; all bits zero is the default.
struct StatisticsVisitOptions {
    uint64_t flags = 0;
};

static_assert(sizeof(StatisticsVisitOptions) == 8, "an 8-byte value");

}  // namespace statistics
}  // namespace tavrin
