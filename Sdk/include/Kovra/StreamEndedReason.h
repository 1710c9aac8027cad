#pragma once

#include <cstdint>

namespace tavrin {
namespace kovra {

// Why a stream ended; the reason text travels beside it. Failed and Custom have no word of their own.
enum class StreamEndedReason : int32_t {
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

}  // namespace kovra
}  // namespace tavrin
