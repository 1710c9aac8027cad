#pragma once

#include "Common/System/Uri.h"

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// The telemetry addresses derived from the backend's address.
class TelemetryHelper {
public:
    // The telemetry host next to the backend host (ws becomes http, wss https), path "telemetry". A URI
    // without a host, or no URI at all, gives its own text back after a warning.
    static std::string GenerateTelemetryUrlFromKovraUri(const system::Uri& kovraUri);
    // Scheme and authority of the URI: "wss://host:port".
    static std::string GetEnvironmentName(const system::Uri& uri);
};

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
