#pragma once

#include "Api/Kovra/KovraEndpointResolutionStatus.h"

#include <chrono>
#include <optional>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

struct KovraEndpointResolutionResult {
    // The WebSocket URI; empty unless status is Ok.
    std::string uri;
    // Of the winning probe, for a discovered endpoint only.
    std::optional<std::chrono::microseconds> totalTime;
    std::optional<std::chrono::microseconds> latency;
    KovraEndpointResolutionStatus status = KovraEndpointResolutionStatus::Failed;
    std::string message;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
