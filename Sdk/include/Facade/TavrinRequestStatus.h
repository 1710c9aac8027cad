#pragma once

#include <cstdint>

namespace tavrin {
namespace facade {

// The outcome of an asynchronous request, numbered like HTTP statuses. Numbered like the core's; crosses only through
// TavrinRequestStatusConverter.
enum class TavrinRequestStatus : int64_t {
    Ok = 200,
    NoStreamPlaying = 299,
    BadRequest = 400,
    Unauthorized = 401,
    Conflict = 409,
    Gone = 410,
    NotInitialized = 412,
    NotStarted = 417,
    RateLimited = 429,
    UpgradeRequired = 499,
    Failed = 500,
    Capacity = 503,
    Timeout = 504,
    NotReady = 599,
};

}  // namespace facade
}  // namespace tavrin
