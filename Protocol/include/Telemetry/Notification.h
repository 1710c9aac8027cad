#pragma once

#include "Protocol/Telemetry/TelemetryEventType.h"
#include "Protocol/Telemetry/TelemetryValue.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

// The stream an event belongs to: its payload identifier, media type and media protocol.
struct NotificationSource {
    std::optional<uint64_t> identifier;
    std::optional<uint8_t> mediaType;
    std::optional<uint16_t> mediaProtocol;
};

// One event on its way to the notifier: its value and source may be set while it lives, and it is
// reported, once, when it is destroyed.
class Notification {
public:
    using Report = std::function<void(TelemetryEventType, const std::optional<TelemetryValue>&)>;
    using SourcedReport =
        std::function<void(TelemetryEventType, const std::optional<TelemetryValue>&, const NotificationSource&)>;

    Notification(TelemetryEventType type, Report report) : type_(type), report_(std::move(report)) {}
    // A notification whose report receives the source as well.
    static Notification Sourced(TelemetryEventType type, SourcedReport report) {
        Notification notification(type, Report());
        notification.sourcedReport_ = std::move(report);
        return notification;
    }
    Notification(Notification&& other) noexcept
        : type_(other.type_),
          report_(std::exchange(other.report_, nullptr)),
          sourcedReport_(std::exchange(other.sourcedReport_, nullptr)),
          value_(std::move(other.value_)),
          source_(std::move(other.source_)) {}
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;
    Notification& operator=(Notification&&) = delete;
    ~Notification() {
        if (report_) {
            report_(type_, value_);
        } else if (sourcedReport_) {
            sourcedReport_(type_, value_, source_);
        }
    }

    void SetValue(TelemetryValue value) { value_ = std::move(value); }
    void SetIdentifier(uint64_t identifier) { source_.identifier = identifier; }
    void SetMediaType(uint8_t mediaType) { source_.mediaType = mediaType; }
    void SetMediaProtocol(uint16_t mediaProtocol) { source_.mediaProtocol = mediaProtocol; }

private:
    const TelemetryEventType type_;
    Report report_;
    SourcedReport sourcedReport_;
    std::optional<TelemetryValue> value_;
    NotificationSource source_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
