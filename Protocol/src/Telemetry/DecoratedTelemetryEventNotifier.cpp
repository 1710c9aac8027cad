#include "Protocol/Telemetry/DecoratedTelemetryEventNotifier.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

DecoratedTelemetryEventNotifier::DecoratedTelemetryEventNotifier(
    MetricBuilderCallback callback, std::shared_ptr<const ITelemetryEventNotifierWithMetricBuilderCallback> decorated,
    std::shared_ptr<const TelemetryStrategyFactory> strategyFactory)
    : strategyFactory_(std::move(strategyFactory)),
      decorated_(std::move(decorated)),
      callback_(std::move(callback)),
      strategies_(strategyFactory_->CreateStrategies()) {}

std::shared_ptr<ITelemetryEventNotifier> DecoratedTelemetryEventNotifier::WithKind(
    std::shared_ptr<const ITelemetryEventNotifierWithMetricBuilderCallback> decorated,
    std::shared_ptr<const TelemetryStrategyFactory> strategyFactory, TelemetryMetricKind kind) {
    return std::make_shared<DecoratedTelemetryEventNotifier>(
        [kind](TelemetryMetricBuilder* builder) { builder->kind = kind; }, std::move(decorated),
        std::move(strategyFactory));
}

std::shared_ptr<ITelemetryEventNotifier> DecoratedTelemetryEventNotifier::WithResource(
    std::shared_ptr<const ITelemetryEventNotifierWithMetricBuilderCallback> decorated,
    std::shared_ptr<const TelemetryStrategyFactory> strategyFactory, const std::string& resource) {
    return std::make_shared<DecoratedTelemetryEventNotifier>(
        [resource](TelemetryMetricBuilder* builder) { builder->resource = resource; }, std::move(decorated),
        std::move(strategyFactory));
}

Notification DecoratedTelemetryEventNotifier::Notify(TelemetryEventType type) const {
    return Notification::Sourced(
        type, [self = shared_from_this()](TelemetryEventType eventType, const std::optional<TelemetryValue>& value,
                                          const NotificationSource& source) {
            self->decorated_->NotifyWithCallback(eventType, value, source, self->callback_, self->strategies_);
        });
}

std::shared_ptr<ITelemetryEventNotifier> DecoratedTelemetryEventNotifier::DecorateWithResource(
    const std::string& resource) const {
    return WithResource(shared_from_this(), strategyFactory_, resource);
}

std::shared_ptr<ITelemetryEventNotifier> DecoratedTelemetryEventNotifier::DecorateWithKind(
    TelemetryMetricKind kind) const {
    return WithKind(shared_from_this(), strategyFactory_, kind);
}

void DecoratedTelemetryEventNotifier::NotifyWithCallback(const TelemetryEventType& type,
                                                         const std::optional<TelemetryValue>& value,
                                                         const NotificationSource& source,
                                                         const MetricBuilderCallback& callback,
                                                         const StrategyTable& strategies) const {
    // Inner decorations run first, so the outermost one wins on a field both set.
    decorated_->NotifyWithCallback(
        type, value, source,
        [this, &callback](TelemetryMetricBuilder* builder) {
            callback_(builder);
            callback(builder);
        },
        strategies);
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
