#pragma once

#include <cstdint>

namespace tavrin {
namespace common {

// The outcome of every asynchronous request of the SDK, numbered like HTTP statuses (299, 499 and 599
// are the SDK's own).
enum class RequestStatus : int32_t {
    kOk = 200,
    kNoStreamPlaying = 299,
    kBadRequest = 400,
    kUnauthorized = 401,
    kConflict = 409,
    kGone = 410,
    kNotInitialized = 412,
    kNotStarted = 417,
    kRateLimited = 429,
    kUpgradeRequired = 499,
    kFailed = 500,
    kCapacity = 503,
    kTimeout = 504,
    kNotReady = 599,
};

}  // namespace common
}  // namespace tavrin
