#pragma once

#include "Protocol/Telemetry/ITelemetryEventNotifierWithMetricBuilderCallback.h"
#include "Protocol/Telemetry/TelemetryStrategyFactory.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace telemetry {

// Adds its decoration (a kind, a resource) to every metric of the notifier it wraps. Events raised on it
// go through its own strategies, so a measured span belongs to the notifier object it was raised on.
class DecoratedTelemetryEventNotifier final : public ITelemetryEventNotifierWithMetricBuilderCallback,
                                              public std::enable_shared_from_this<DecoratedTelemetryEventNotifier> {
public:
    DecoratedTelemetryEventNotifier(MetricBuilderCallback callback,
                                    std::shared_ptr<const ITelemetryEventNotifierWithMetricBuilderCallback> decorated,
                                    std::shared_ptr<const TelemetryStrategyFactory> strategyFactory);

    // A decoration of the given notifier that sets the kind, or the resource.
    static std::shared_ptr<ITelemetryEventNotifier> WithKind(
        std::shared_ptr<const ITelemetryEventNotifierWithMetricBuilderCallback> decorated,
        std::shared_ptr<const TelemetryStrategyFactory> strategyFactory, TelemetryMetricKind kind);
    static std::shared_ptr<ITelemetryEventNotifier> WithResource(
        std::shared_ptr<const ITelemetryEventNotifierWithMetricBuilderCallback> decorated,
        std::shared_ptr<const TelemetryStrategyFactory> strategyFactory, const std::string& resource);

    Notification Notify(TelemetryEventType type) const override;
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string& resource) const override;
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(TelemetryMetricKind kind) const override;
    void NotifyWithCallback(const TelemetryEventType& type, const std::optional<TelemetryValue>& value,
                            const NotificationSource& source, const MetricBuilderCallback& callback,
                            const StrategyTable& strategies) const override;

private:
    const std::shared_ptr<const TelemetryStrategyFactory> strategyFactory_;
    const std::shared_ptr<const ITelemetryEventNotifierWithMetricBuilderCallback> decorated_;
    const MetricBuilderCallback callback_;
    const StrategyTable strategies_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
