#pragma once

#include "Protocol/Telemetry/ITelemetryMetricObserver.h"

#include "Common/Observable/ISubject.h"

#include <exception>
#include <memory>
#include <vector>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace protocol {
namespace telemetry {

// One plain subject per metric type: no replay, metrics delivered to the subscribers present at the time.
class TelemetryMetricObserver final : public ITelemetryMetricObserver,
                                      public std::enable_shared_from_this<TelemetryMetricObserver> {
public:
    using SubjectVector = std::vector<std::shared_ptr<observable::ISubject<TelemetryMetric, std::exception>>>;

    // One subject per metric type, indexed by the type's value.
    static SubjectVector InitializeSubjectVector(const std::shared_ptr<observable::ObservableFactory>& factory);

    explicit TelemetryMetricObserver(SubjectVector subjects);

    std::shared_ptr<observable::IObservable<TelemetryMetric, std::exception>> ObserveMetric(
        const TelemetryTimeSeriesType& type) const override;
    std::shared_ptr<ITelemetryMetricObserver> Decorate(
        std::function<bool(const TelemetryMetric&)>&& filter) const override;

    // Hands the metric to the subscribers of its type, on this thread.
    void Publish(const TelemetryMetric& metric) const;
    bool IsInitialized() const { return subjects_.size() == kTelemetryTimeSeriesTypeCount; }

private:
    const SubjectVector subjects_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
