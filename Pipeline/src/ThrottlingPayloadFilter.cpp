/*
 * Decides by the steady clock whether a selected payload may pass, comparing the current time with
 * lastSentPayload_, the one piece of state that changes between calls.
 */
#include "ThrottlingPayloadFilter.h"

namespace tavrin {
namespace pipeline {

ThrottlingPayloadFilter::ThrottlingPayloadFilter(const Predicate& throttlePredicate, const Predicate& restartPredicate,
                                                 const std::chrono::microseconds& minIntervalBeforeNewPayload,
                                                 const std::shared_ptr<environment::ITimeProvider>& timeProvider)
    : throttlePredicate_(throttlePredicate),
      restartPredicate_(restartPredicate),
      minIntervalBeforeNewPayload_(minIntervalBeforeNewPayload),
      timeProvider_(timeProvider) {}

void ThrottlingPayloadFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    // A restart counts like a sent payload: with an interval of 1s, a restart at 5s holds selected
    // payloads back until 6s.
    if (restartPredicate_(payload)) {
        lastSentPayload_ = timeProvider_->GetSteadyClockTimePoint();
    }
    if (!throttlePredicate_(payload)) {
        sink(payload);
        return;
    }
    const auto now = timeProvider_->GetSteadyClockTimePoint();
    // Without an earlier time the payload passes, as does one that comes exactly one interval
    // later.
    if (lastSentPayload_ && now - *lastSentPayload_ < minIntervalBeforeNewPayload_) {
        return;
    }
    sink(payload);
    // A dropped payload leaves the time alone, so a steady stream of them can't extend the wait.
    lastSentPayload_ = now;
}

void ThrottlingPayloadFilter::Print(std::ostream* stream) const {
    *stream << "ThrottlingPayloadFilter[MinIntervalBeforeNewPayload=" << minIntervalBeforeNewPayload_.count()
            << "us, LastSentPayload=";
    if (lastSentPayload_) {
        *stream << "@" << lastSentPayload_->time_since_epoch().count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

}  // namespace pipeline
}  // namespace tavrin
