#pragma once

#include <string>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Makes the HTTP sessions that upload one batch of telemetry each.
class ITelemetryHttpSessionFactory {
public:
    virtual ~ITelemetryHttpSessionFactory() = default;

    virtual const std::string& GetUrl() const = 0;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
