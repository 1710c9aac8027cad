#pragma once

#include <cstdint>

namespace tavrin {
namespace threading {

// The result of every timed wait on a future.
enum class FutureStatus : int32_t {
    Ready = 0,
    Timeout = 1,
    Deferred = 2,
};

}  // namespace threading
}  // namespace tavrin
