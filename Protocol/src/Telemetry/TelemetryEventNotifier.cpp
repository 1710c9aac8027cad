#include "Protocol/Telemetry/TelemetryEventNotifier.h"

#include "Protocol/Telemetry/DecoratedTelemetryEventNotifier.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace {

const MetricBuilderCallback& NoOpCallback() {
    static const MetricBuilderCallback callback = [](TelemetryMetricBuilder*) {};
    return callback;
}

}  // namespace

std::shared_ptr<TelemetryEventNotifier> TelemetryEventNotifier::CreateTelemetryEventNotifier(
    std::shared_ptr<const TelemetryStrategyFactory> strategyFactory,
    std::shared_ptr<const ITelemetryMetricTransmitter> transmitter,
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformationProvider,
    std::shared_ptr<logging::Logger> logger, std::shared_ptr<IdObservable> sessionIds,
    std::shared_ptr<IdObservable> streamIds) {
    auto notifier = std::make_shared<TelemetryEventNotifier>(
        std::move(strategyFactory), std::move(transmitter), std::move(timeProvider),
        std::move(runTimeInformationProvider), std::move(logger), std::move(sessionIds), std::move(streamIds));
    notifier->Initialize();
    return notifier;
}

TelemetryEventNotifier::TelemetryEventNotifier(
    std::shared_ptr<const TelemetryStrategyFactory> strategyFactory,
    std::shared_ptr<const ITelemetryMetricTransmitter> transmitter,
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformationProvider,
    std::shared_ptr<logging::Logger> logger, std::shared_ptr<IdObservable> sessionIds,
    std::shared_ptr<IdObservable> streamIds)
    : strategyFactory_(std::move(strategyFactory)),
      strategies_(strategyFactory_->CreateStrategies()),
      transmitter_(std::move(transmitter)),
      timeProvider_(std::move(timeProvider)),
      runTimeInformationProvider_(std::move(runTimeInformationProvider)),
      logger_(std::move(logger)),
      sessionIds_(std::move(sessionIds)),
      streamIds_(std::move(streamIds)),
      creationTime_(timeProvider_->GetSteadyClockTimePoint()) {}

TelemetryEventNotifier::~TelemetryEventNotifier() {
    if (!pendingBuilders_.empty()) {
        TAVRIN_LOG(logger_, Warn) << "Telemetry event notifier is destroying with [" << pendingBuilders_.size()
                                  << "] pending metric.";
    }
    // Late ids must not reach a notifier being destroyed.
    sessionIdSubscription_.reset();
    streamIdSubscription_.reset();
}

void TelemetryEventNotifier::Initialize() {
    const std::weak_ptr<TelemetryEventNotifier> self = shared_from_this();
    sessionIdSubscription_ = sessionIds_->Subscribe(
        observable::Subscriber<std::string, std::exception>(self, &TelemetryEventNotifier::OnSessionIdChanged));
    if (streamIds_) {
        streamIdSubscription_ = streamIds_->Subscribe(
            observable::Subscriber<std::string, std::exception>(self, &TelemetryEventNotifier::OnStreamIdChanged));
    }
}

Notification TelemetryEventNotifier::Notify(TelemetryEventType type) const {
    return Notification::Sourced(
        type, [self = shared_from_this()](TelemetryEventType eventType, const std::optional<TelemetryValue>& value,
                                          const NotificationSource& source) {
            self->EventNotify(self->strategies_, NoOpCallback(), eventType, value, source);
        });
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifier::DecorateWithResource(
    const std::string& resource) const {
    return DecoratedTelemetryEventNotifier::WithResource(shared_from_this(), strategyFactory_, resource);
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifier::DecorateWithKind(TelemetryMetricKind kind) const {
    return DecoratedTelemetryEventNotifier::WithKind(shared_from_this(), strategyFactory_, kind);
}

void TelemetryEventNotifier::NotifyWithCallback(const TelemetryEventType& type,
                                                const std::optional<TelemetryValue>& value,
                                                const NotificationSource& source, const MetricBuilderCallback& callback,
                                                const StrategyTable& strategies) const {
    EventNotify(strategies, callback, type, value, source);
}

void TelemetryEventNotifier::EventNotify(const StrategyTable& strategies, const MetricBuilderCallback& callback,
                                         TelemetryEventType type, const std::optional<TelemetryValue>& value,
                                         const NotificationSource& source) const {
    const auto index = static_cast<uint64_t>(type);
    TAVRIN_CHECK(index < strategies.size(), "The event type [" << type << "] doesn't have corresponding strategies");
    const auto transmitter = transmitter_.lock();
    if (!transmitter) {
        return;
    }
    for (const auto& strategy : strategies[index]) {
        auto builder = strategy->TryCreateMetric(type, value);
        if (!builder) {
            continue;
        }
        builder->runTime = runTimeInformationProvider_->GetRunTime();
        builder->startTime = creationTime_;
        if (source.identifier) {
            builder->identifier = source.identifier;
        }
        if (source.mediaType) {
            builder->mediaType = static_cast<pipeline::MediaType>(*source.mediaType);
        }
        if (source.mediaProtocol) {
            builder->mediaProtocol = static_cast<pipeline::MediaProtocol>(*source.mediaProtocol);
        }
        callback(&*builder);
        Ids ids;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!IsReady()) {
                pendingBuilders_.push_back(std::move(*builder));
                continue;
            }
            ids = ids_;
        }
        Stamp(&*builder, ids);
        transmitter->Transmit(std::move(*builder));
    }
}

void TelemetryEventNotifier::OnSessionIdChanged(const std::string& sessionId) {
    std::unique_lock<std::mutex> lock(mutex_);
    ids_.sessionId = sessionId;
    FlushIfReady(lock);
}

void TelemetryEventNotifier::OnStreamIdChanged(const std::string& streamId) {
    std::unique_lock<std::mutex> lock(mutex_);
    ids_.streamId = streamId;
    FlushIfReady(lock);
}

void TelemetryEventNotifier::FlushIfReady(std::unique_lock<std::mutex>& lock) {
    if (!IsReady()) {
        return;
    }
    const Ids ids = ids_;
    auto pending = std::move(pendingBuilders_);
    pendingBuilders_.clear();
    lock.unlock();
    const auto transmitter = transmitter_.lock();
    if (!transmitter) {
        return;
    }
    for (auto& builder : pending) {
        Stamp(&builder, ids);
        transmitter->Transmit(std::move(builder));
    }
}

bool TelemetryEventNotifier::IsReady() const {
    return ids_.sessionId && (!streamIds_ || ids_.streamId);
}

void TelemetryEventNotifier::Stamp(TelemetryMetricBuilder* builder, const Ids& ids) {
    builder->sessionId = ids.sessionId;
    if (ids.streamId) {
        builder->streamId = ids.streamId;
    }
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
