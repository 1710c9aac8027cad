#pragma once

#include <memory>
#include <utility>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace protocol {
namespace telemetry {

// Puts log data into the backend's telemetry messages.
class TelemetryLogDataProtobufLink {
public:
    explicit TelemetryLogDataProtobufLink(std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : timeProvider_(std::move(timeProvider)) {}

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
