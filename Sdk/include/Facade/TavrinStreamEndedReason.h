#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// Why a stream ended. Numbered like the core's; crosses only through TavrinStreamEndedReasonConverter.
enum class TavrinStreamEndedReason : int64_t {
    Ended = 0,
    Failed = 1,
    Censored = 2,
    Maintenance = 3,
    Capacity = 4,
    AppBackground = 5,
    Custom = 6,
    Overload = 7,
    KovraStop = 8,
};

}  // namespace facade
}  // namespace tavrin
