#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// How a viewer picks among a channel's streams. Numbered like the core's; crosses only through
// TavrinStreamSelectionStrategyConverter.
enum class TavrinStreamSelectionStrategy : int64_t {
    HighAvailability = 0,
    MostRecent = 1,
};

}  // namespace facade
}  // namespace tavrin
