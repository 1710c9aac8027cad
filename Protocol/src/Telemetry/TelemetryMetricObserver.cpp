#include "Protocol/Telemetry/TelemetryMetricObserver.h"

#include "Protocol/Telemetry/DecoratedTelemetryMetricObserver.h"

#include "Common/Observable/ObservableFactory.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

TelemetryMetricObserver::SubjectVector TelemetryMetricObserver::InitializeSubjectVector(
    const std::shared_ptr<observable::ObservableFactory>& factory) {
    SubjectVector subjects;
    subjects.reserve(kTelemetryTimeSeriesTypeCount);
    for (uint32_t type = 0; type < kTelemetryTimeSeriesTypeCount; ++type) {
        subjects.push_back(factory->CreateSubject<TelemetryMetric, std::exception>());
    }
    return subjects;
}

TelemetryMetricObserver::TelemetryMetricObserver(SubjectVector subjects) : subjects_(std::move(subjects)) {}

std::shared_ptr<observable::IObservable<TelemetryMetric, std::exception>> TelemetryMetricObserver::ObserveMetric(
    const TelemetryTimeSeriesType& type) const {
    return subjects_[static_cast<uint32_t>(type)];
}

std::shared_ptr<ITelemetryMetricObserver> TelemetryMetricObserver::Decorate(
    std::function<bool(const TelemetryMetric&)>&& filter) const {
    return std::make_shared<DecoratedTelemetryMetricObserver>(std::move(filter), shared_from_this());
}

void TelemetryMetricObserver::Publish(const TelemetryMetric& metric) const {
    subjects_[static_cast<uint32_t>(metric.metricType)]->OnNext(metric);
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
