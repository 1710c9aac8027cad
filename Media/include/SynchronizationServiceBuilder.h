#pragma once

#include "Media/ISynchronizationServiceBuilder.h"

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace math {
class MedianFactory;
class RollingExtremumFactory;
}  // namespace math
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
class ClockRateResolverFactory;
class SenderReportMonitorBuilderFactory;

// Builds the service that keeps a stream's audio and video in step.
class SynchronizationServiceBuilder final : public ISynchronizationServiceBuilder {
public:
    SynchronizationServiceBuilder(
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const math::MedianFactory>& medianFactory,
        const std::shared_ptr<const math::RollingExtremumFactory>& rollingExtremumFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<SenderReportMonitorBuilderFactory>& senderReportMonitorBuilderFactory,
        const std::shared_ptr<ClockRateResolverFactory>& clockRateResolverFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : timeProvider_(timeProvider),
          payloadFactory_(payloadFactory),
          medianFactory_(medianFactory),
          rollingExtremumFactory_(rollingExtremumFactory),
          observableFactory_(observableFactory),
          disposableFactory_(disposableFactory),
          senderReportMonitorBuilderFactory_(senderReportMonitorBuilderFactory),
          clockRateResolverFactory_(clockRateResolverFactory),
          logger_(logger) {}

    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const math::MedianFactory>& GetMedianFactory() const { return medianFactory_; }
    const std::shared_ptr<const math::RollingExtremumFactory>& GetRollingExtremumFactory() const {
        return rollingExtremumFactory_;
    }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<SenderReportMonitorBuilderFactory>& GetSenderReportMonitorBuilderFactory() const {
        return senderReportMonitorBuilderFactory_;
    }
    const std::shared_ptr<ClockRateResolverFactory>& GetClockRateResolverFactory() const {
        return clockRateResolverFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    ISynchronizationServiceBuilder& AddSubscription(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription) override {
        subscriptions_.push_back(subscription);
        return *this;
    }
    ISynchronizationServiceBuilder& AddSubscriptions(
        const std::vector<std::shared_ptr<webrtc::IStreamSubscription>>& subscriptions) override {
        subscriptions_.insert(subscriptions_.end(), subscriptions.begin(), subscriptions.end());
        return *this;
    }
    ISynchronizationServiceBuilder& AddSwitchingStream(
        const std::shared_ptr<webrtc::ISwitchingStreamStrategy>& switchingStream) override {
        switchingStreams_.push_back(switchingStream);
        return *this;
    }
    ISynchronizationServiceBuilder& AddSwitchingStreams(
        const std::vector<std::shared_ptr<webrtc::ISwitchingStreamStrategy>>& switchingStreams) override {
        switchingStreams_.insert(switchingStreams_.end(), switchingStreams.begin(), switchingStreams.end());
        return *this;
    }
    ISynchronizationServiceBuilder& WithMinimumTimeBaseAdjustmentIntervalDuration(
        const std::chrono::milliseconds& interval) override {
        minimumTimeBaseAdjustmentInterval_ = interval;
        return *this;
    }
    ISynchronizationServiceBuilder& WithoutSenderReportRolloverCounter() override {
        isSenderReportRolloverCounterEnabled_ = false;
        return *this;
    }
    ISynchronizationServiceBuilder& WithoutTimeBaseAdjustments() override {
        isTimeBaseAdjustmentEnabled_ = false;
        return *this;
    }
    // Throws TavrinException for a stream whose description has not one media section, or a
    // repeated SSRC.
    std::shared_ptr<ISynchronizationService> BuildSynchronizationService() override;

private:
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const math::MedianFactory> medianFactory_;
    const std::shared_ptr<const math::RollingExtremumFactory> rollingExtremumFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<SenderReportMonitorBuilderFactory> senderReportMonitorBuilderFactory_;
    const std::shared_ptr<ClockRateResolverFactory> clockRateResolverFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    bool isSenderReportRolloverCounterEnabled_ = true;
    bool isTimeBaseAdjustmentEnabled_ = true;
    std::chrono::milliseconds minimumTimeBaseAdjustmentInterval_{2000};
    std::vector<std::shared_ptr<webrtc::IStreamSubscription>> subscriptions_;
    std::vector<std::shared_ptr<webrtc::ISwitchingStreamStrategy>> switchingStreams_;
};

}  // namespace media
}  // namespace tavrin
