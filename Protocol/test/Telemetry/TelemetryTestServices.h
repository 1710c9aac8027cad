#pragma once

#include "Protocol/Telemetry/ITelemetryMetricTransmitter.h"
#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryEventNotifierFactory.h"
#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Protocol/Telemetry/TelemetryMetricFactory.h"
#include "Protocol/Telemetry/TelemetryStrategyFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "CommonTest/SettableTimeProvider.h"

#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace test {

// Keeps every metric handed to it, in arrival order.
class RecordingTransmitter final : public ITelemetryMetricTransmitter {
public:
    void Transmit(TelemetryMetricBuilder&& builder) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The builder is consumed here and becomes an immutable metric, which later readers share
        // by pointer.
        metrics_.push_back(std::make_shared<const TelemetryMetric>(std::move(builder)));
    }

    std::vector<std::shared_ptr<const TelemetryMetric>> Metrics() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // The copy is made under the lock, so a list already returned does not grow when more
        // metrics arrive.
        return metrics_;
    }

private:
    // Transmit is const in the interface, so the mutex and the list must be mutable for it to
    // record anything.
    mutable std::mutex mutex_;
    mutable std::vector<std::shared_ptr<const TelemetryMetric>> metrics_;
};

// Keeps the records pushed into it, started or not.
template <typename ProtobufType>
class RecordingProducer final : public ITelemetryProducer<ProtobufType> {
public:
    void Print(std::ostream* stream) const override { *stream << "RecordingProducer"; }
    void PushMessage(std::shared_ptr<ProtobufType>&& message) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(std::move(message));
    }
    void PushMessages(std::vector<std::shared_ptr<ProtobufType>>&& messages) const override {
        for (auto& message : messages) {
            // PushMessage takes the mutex itself, and std::mutex is not recursive, so this loop
            // must not hold it. As a result, records from another thread can land between those of
            // one batch.
            PushMessage(std::move(message));
        }
    }
    void Start() override {}
    void Stop() override {}

    std::vector<std::shared_ptr<ProtobufType>> Records() const {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list is a copy but the records are shared: a change made through a returned pointer
        // shows in later calls too.
        return records_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::shared_ptr<ProtobufType>> records_;
};

// The objects a context's notifiers are made of, over a settable clock and a recording transmitter.
struct TelemetryTestServices {
    using Clock = ::tavrin::test::SettableTimeProvider;

    // The order of the members matters, because each default initialiser may use just those
    // declared above it; the notifier factory needs nearly all of them and so comes last.
    std::shared_ptr<Clock> clock = std::make_shared<Clock>();
    std::shared_ptr<disposable::DisposableFactory> disposableFactory =
        std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableFactory> observableFactory = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory), disposableFactory);
    // This factory and the notifier factory receive the same clock, so one advance moves the time
    // of both.
    std::shared_ptr<const TelemetryStrategyFactory> strategyFactory =
        std::make_shared<TelemetryStrategyFactory>(std::make_shared<TelemetryMetricFactory>(), clock);
    std::shared_ptr<RecordingTransmitter> transmitter = std::make_shared<RecordingTransmitter>();
    std::shared_ptr<const environment::RunTimeInformationProvider> runTime =
        std::make_shared<environment::RunTimeInformationProvider>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Telemetry", boost::none, false);
    std::shared_ptr<const TelemetryEventNotifierFactory> notifierFactory =
        std::make_shared<TelemetryEventNotifierFactory>(strategyFactory, clock, observableFactory, runTime, transmitter,
                                                        logger);

    // Every call makes a new subject, so a test that wants to publish ids must keep the pointer it
    // gave to the notifier.
    std::shared_ptr<observable::ISubject<std::string, std::exception>> Ids() const {
        return observableFactory->CreateSubject<std::string, std::exception>();
    }
};

}  // namespace test
}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
