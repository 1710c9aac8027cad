/*
 * Collects telemetry notifications in memory for a test to inspect. Decorating makes a new
 * notifier with a different resource or kind but the same shared log, so events raised through a
 * decorated notifier also show up in Events() of the one the test kept.
 */
#pragma once

#include "Protocol/Telemetry/ITelemetryEventNotifier.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// Records every notification with the resource and kind it was decorated with.
class RecordingTelemetry : public ::tavrin::protocol::telemetry::ITelemetryEventNotifier {
public:
    struct Event {
        std::string resource;
        std::optional<::tavrin::protocol::telemetry::TelemetryMetricKind> kind;
        ::tavrin::protocol::telemetry::TelemetryEventType type;
        std::optional<::tavrin::protocol::telemetry::TelemetryValue> value;
    };
    // The mutex lives beside the events because several notifiers share one log and must take the
    // same lock.
    struct Log {
        std::mutex mutex;
        std::vector<Event> events;
    };

    // The default log is created anew for each construction, so separately made recorders do not
    // see each other's events.
    explicit RecordingTelemetry(std::shared_ptr<Log> log = std::make_shared<Log>(), std::string resource = "",
                                std::optional<::tavrin::protocol::telemetry::TelemetryMetricKind> kind = std::nullopt)
        : log_(std::move(log)), resource_(std::move(resource)), kind_(kind) {}

    ::tavrin::protocol::telemetry::Notification Notify(
        ::tavrin::protocol::telemetry::TelemetryEventType type) const override {
        // Nothing is recorded yet; the event is added when the callback is invoked. It holds the
        // log and copies of the resource and kind, so it does not depend on this notifier still
        // existing.
        return ::tavrin::protocol::telemetry::Notification(
            type, [log = log_, resource = resource_, kind = kind_](
                      ::tavrin::protocol::telemetry::TelemetryEventType eventType,
                      const std::optional<::tavrin::protocol::telemetry::TelemetryValue>& value) {
                std::lock_guard<std::mutex> lock(log->mutex);
                log->events.push_back(Event{resource, kind, eventType, value});
            });
    }
    // Replaces the resource instead of extending it: decorating with "a" and then "b" leaves "b".
    // The kind is carried over.
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string& resource) const override {
        return std::make_shared<RecordingTelemetry>(log_, resource, kind_);
    }
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(
        ::tavrin::protocol::telemetry::TelemetryMetricKind kind) const override {
        return std::make_shared<RecordingTelemetry>(log_, resource_, kind);
    }

    std::vector<Event> Events() const {
        std::lock_guard<std::mutex> lock(log_->mutex);
        return log_->events;
    }

private:
    const std::shared_ptr<Log> log_;
    const std::string resource_;
    const std::optional<::tavrin::protocol::telemetry::TelemetryMetricKind> kind_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
