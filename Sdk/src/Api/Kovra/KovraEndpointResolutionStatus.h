#pragma once

#include <cstdint>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

enum class KovraEndpointResolutionStatus : int32_t {
    // The result's uri is the WebSocket URI.
    Ok = 0,
    // The endpoint list was refused with "upgrade-required".
    UpgradeRequired = 1,
    Failed = 2,
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
