#pragma once

#include "Protocol/Telemetry/TelemetryEventType.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace tavrin {
namespace protocol {
namespace telemetry {

using TelemetryValue =
    std::variant<bool, float, double, uint64_t, int64_t, std::string, std::chrono::steady_clock::time_point>;

// One event on its way to the notifier: its value may be set while it lives, and it is reported,
// once, when it is destroyed.
class Notification {
public:
    using Report = std::function<void(TelemetryEventType, const std::optional<TelemetryValue>&)>;

    Notification(TelemetryEventType type, Report report) : type_(type), report_(std::move(report)) {}
    Notification(Notification&& other) noexcept
        : type_(other.type_), report_(std::exchange(other.report_, nullptr)), value_(std::move(other.value_)) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    Notification& operator=(Notification&&) = delete;
    ~Notification() {
        if (report_) {
            report_(type_, value_);
        }
    }

    void SetValue(TelemetryValue value) { value_ = std::move(value); }

private:
    const TelemetryEventType type_;
    Report report_;
    std::optional<TelemetryValue> value_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
