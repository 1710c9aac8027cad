#pragma once

#include <memory>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace protocol {
namespace telemetry {

// Where the SDK's metric samples are observed; its subjects exist once InitializeSubjectVector has run.
class TelemetryMetricObserver {
public:
    TelemetryMetricObserver() = default;

    void InitializeSubjectVector(const std::shared_ptr<observable::ObservableFactory>& observableFactory) {
        observableFactory_ = observableFactory;
    }
    bool IsInitialized() const { return observableFactory_ != nullptr; }

private:
    std::shared_ptr<observable::ObservableFactory> observableFactory_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
