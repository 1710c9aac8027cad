#pragma once

#include <cstdint>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The first argument of every callback of the backend protocol client.
enum class RequestStatus : uint8_t {
    Ok = 0,
    Failed = 1,
    // A client-side time-out; the protocol client itself never reports it.
    TimedOut = 2,
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
