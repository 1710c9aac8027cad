#pragma once

#include "Protocol/Telemetry/ITelemetryEventNotifierWithMetricBuilderCallback.h"
#include "Protocol/Telemetry/ITelemetryMetricTransmitter.h"
#include "Protocol/Telemetry/TelemetryStrategyFactory.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"

#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace environment {
class ITimeProvider;
class RunTimeInformationProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace protocol {
namespace telemetry {

// The notifier of a session or of a stream: offers each event to its strategies, stamps every metric with
// the run time, its own creation time, the event's source and the ids, and transmits it. Metrics made before
// the session id (and, for a stream, the stream id) is known wait, in order, until it arrives. The context
// owns the transmitter: a notifier still held once its context is gone (by a socket, a media stream the
// application keeps) reports nothing and keeps none of the context's upload machinery alive.
class TelemetryEventNotifier final : public ITelemetryEventNotifierWithMetricBuilderCallback,
                                     public std::enable_shared_from_this<TelemetryEventNotifier> {
public:
    using IdObservable = observable::IObservable<std::string, std::exception>;

    // Made and subscribed to its ids.
    static std::shared_ptr<TelemetryEventNotifier> CreateTelemetryEventNotifier(
        std::shared_ptr<const TelemetryStrategyFactory> strategyFactory,
        std::shared_ptr<const ITelemetryMetricTransmitter> transmitter,
        std::shared_ptr<const environment::ITimeProvider> timeProvider,
        std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformationProvider,
        std::shared_ptr<logging::Logger> logger, std::shared_ptr<IdObservable> sessionIds,
        std::shared_ptr<IdObservable> streamIds = nullptr);

    TelemetryEventNotifier(std::shared_ptr<const TelemetryStrategyFactory> strategyFactory,
                           std::shared_ptr<const ITelemetryMetricTransmitter> transmitter,
                           std::shared_ptr<const environment::ITimeProvider> timeProvider,
                           std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformationProvider,
                           std::shared_ptr<logging::Logger> logger, std::shared_ptr<IdObservable> sessionIds,
                           std::shared_ptr<IdObservable> streamIds);
    ~TelemetryEventNotifier() override;

    void Initialize();

    Notification Notify(TelemetryEventType type) const override;
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithResource(const std::string& resource) const override;
    std::shared_ptr<ITelemetryEventNotifier> DecorateWithKind(TelemetryMetricKind kind) const override;
    void NotifyWithCallback(const TelemetryEventType& type, const std::optional<TelemetryValue>& value,
                            const NotificationSource& source, const MetricBuilderCallback& callback,
                            const StrategyTable& strategies) const override;

    void OnSessionIdChanged(const std::string& sessionId);
    void OnStreamIdChanged(const std::string& streamId);

private:
    struct Ids {
        std::optional<std::string> sessionId;
        std::optional<std::string> streamId;
    };

    void EventNotify(const StrategyTable& strategies, const MetricBuilderCallback& callback, TelemetryEventType type,
                     const std::optional<TelemetryValue>& value, const NotificationSource& source) const;
    // Sends the waiting metrics once the ids are complete; called with the lock held, which it releases.
    void FlushIfReady(std::unique_lock<std::mutex>& lock);
    bool IsReady() const;
    static void Stamp(TelemetryMetricBuilder* builder, const Ids& ids);

    const std::shared_ptr<const TelemetryStrategyFactory> strategyFactory_;
    const StrategyTable strategies_;
    const std::weak_ptr<const ITelemetryMetricTransmitter> transmitter_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformationProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<IdObservable> sessionIds_;
    const std::shared_ptr<IdObservable> streamIds_;
    const TelemetryTimePoint creationTime_;
    std::unique_ptr<disposable::IDisposable> sessionIdSubscription_;
    std::unique_ptr<disposable::IDisposable> streamIdSubscription_;

    // Guards the ids and the waiting metrics only: strategies, decorations and the transmitter run outside it.
    mutable std::mutex mutex_;
    mutable std::vector<TelemetryMetricBuilder> pendingBuilders_;
    Ids ids_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
