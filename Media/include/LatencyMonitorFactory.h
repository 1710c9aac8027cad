#pragma once

#include "Media/LatencyMonitor.h"
#include "Media/NullLatencyMonitor.h"

#include "Common/Observable/ObservableFactory.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

namespace tavrin {
namespace media {

// Makes latency monitors.
class LatencyMonitorFactory final {
public:
    LatencyMonitorFactory(const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                          const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : observableFactory_(observableFactory), disposableFactory_(disposableFactory) {}

    std::shared_ptr<ILatencyMonitor> CreateNullLatencyMonitor() const {
        return std::make_shared<NullLatencyMonitor>(
            observableFactory_->CreateSubject<std::chrono::milliseconds, std::exception>());
    }

    // A monitor whose one source is the one-way delay that a round-trip time stands for: half of it.
    std::shared_ptr<ILatencyMonitor> CreateRoundTripTimeLatencyMonitor(
        const std::shared_ptr<ILatencyMonitor::LatencyObservable>& roundTripTime) const {
        auto monitor = std::make_shared<LatencyMonitor>(observableFactory_, disposableFactory_);
        monitor->AddSource(roundTripTime->template Map<std::chrono::milliseconds>(
            [](const std::chrono::milliseconds& value) { return HalfOfRoundTripTime(value); }));
        return monitor;
    }

    // Rounded to the nearest millisecond, halves away from zero; saturates at the limits of the count.
    static std::chrono::milliseconds HalfOfRoundTripTime(const std::chrono::milliseconds& roundTripTime) {
        using Count = std::chrono::milliseconds::rep;
        const double half = std::round(static_cast<double>(roundTripTime.count()) * 0.5);
        // 2^63 as a double: the first value past the largest count.
        constexpr double kLatencyMonitorFactoryCountLimit = 9223372036854775808.0;
        if (half >= kLatencyMonitorFactoryCountLimit) {
            return std::chrono::milliseconds(std::numeric_limits<Count>::max());
        }
        if (half < -kLatencyMonitorFactoryCountLimit) {
            return std::chrono::milliseconds(std::numeric_limits<Count>::min());
        }
        return std::chrono::milliseconds(static_cast<Count>(half));
    }

    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }

private:
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace media
}  // namespace tavrin
