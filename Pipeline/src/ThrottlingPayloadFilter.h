#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavrin {
namespace pipeline {

// Lets the payloads the throttle predicate selects through at most once per minimum interval and
// drops the others; payloads the restart predicate selects restart the interval (and pass). Everything
// else passes untouched. Called on its pipeline's thread only.
class ThrottlingPayloadFilter : public ISharedPayloadFilter {
public:
    using Predicate = std::function<bool(const std::shared_ptr<Payload>&)>;
    using TimePoint = environment::ITimeProvider::SteadyClockTimePoint;

    ThrottlingPayloadFilter(const Predicate& throttlePredicate, const Predicate& restartPredicate,
                            const std::chrono::microseconds& minIntervalBeforeNewPayload,
                            const std::shared_ptr<environment::ITimeProvider>& timeProvider);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const Predicate throttlePredicate_;
    const Predicate restartPredicate_;
    const std::chrono::microseconds minIntervalBeforeNewPayload_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    std::optional<TimePoint> lastSentPayload_;
};

}  // namespace pipeline
}  // namespace tavrin
