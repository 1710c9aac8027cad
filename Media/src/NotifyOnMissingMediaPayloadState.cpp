/*
 * Measures silence: Activate and every media payload store the current time, and
 * GetTimeUntilNextTimeout derives from it how much of the wait is left. The owner is expected to
 * ask for that time and call HandleTimeout when it has run out, which raises the event. The wait
 * time follows an observable and can change while the state is active.
 */
#include "NotifyOnMissingMediaPayloadState.h"

#include "Media/AssertWhenFilterCallsInactiveState.h"

#include <ostream>

namespace tavrin {
namespace media {

// Now() uses timeProvider_, so that member must stay declared before lastPayloadTime_. The wait
// time is zero until the observable delivers a value.
NotifyOnMissingMediaPayloadState::NotifyOnMissingMediaPayloadState(
    const std::shared_ptr<DurationObservable>& waitTime,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
    : timeProvider_(timeProvider),
      eventHandlerFactory_(eventHandlerFactory),
      event_(eventHandlerFactory->CreateEventHandler<event::EventHandler<>>()),
      lastPayloadTime_(Now()),
      waitTime_(std::make_shared<std::atomic<int64_t>>(0)) {
    // The subscriber holds the number weakly and does not touch this object, so a value delivered
    // after destruction is ignored.
    const std::weak_ptr<std::atomic<int64_t>> target = waitTime_;
    waitTimeSubscription_ =
        waitTime->Subscribe(DurationObservable::SubscriberType([target](const std::chrono::microseconds& value) {
            if (const auto alive = target.lock()) {
                alive->store(value.count());
            }
        }));
}

std::unique_ptr<disposable::IDisposable> NotifyOnMissingMediaPayloadState::RegisterHandler(
    const event::EventHandler<>::InternalDelegateType& handler) {
    return event_->AddListener(handler, std::string());
}

void NotifyOnMissingMediaPayloadState::Activate() {
    // Restarting the clock here keeps the time spent inactive from counting as missing media.
    activation_.GuardedStartAndWait([this] { lastPayloadTime_.store(Now()); });
}

void NotifyOnMissingMediaPayloadState::Deactivate() {
    activation_.GuardedStopAndWait([] {});
}

void NotifyOnMissingMediaPayloadState::ProcessPayload(const std::shared_ptr<pipeline::Payload>& payload) {
    AssertWhenFilterCallsInactiveState::AssertIfStateIsInactive(*this, "ProcessPayload");
    // Control payloads do not count as media, so a stream of nothing else still times out.
    if (IsActive() && payload->GetMediaType() != pipeline::MediaType::kControl) {
        lastPayloadTime_.store(Now());
    }
}

void NotifyOnMissingMediaPayloadState::HandleTimeout() {
    AssertWhenFilterCallsInactiveState::AssertIfStateIsInactive(*this, "HandleTimeout");
    if (IsActive()) {
        event_->Trigger();
    }
}

boost::optional<std::chrono::microseconds> NotifyOnMissingMediaPayloadState::GetTimeUntilNextTimeout() const {
    AssertWhenFilterCallsInactiveState::AssertIfStateIsInactive(*this, "GetTimeUntilNextTimeout");
    if (!IsActive()) {
        return boost::none;
    }
    // With the last payload at 5000000, a wait of 2000000 and now at 6500000, 500000 is left; at
    // 7200000 the result is -200000. It is not clamped, so callers must take zero or less as due.
    return std::chrono::microseconds(lastPayloadTime_.load() + waitTime_->load() - Now());
}

void NotifyOnMissingMediaPayloadState::Print(std::ostream* stream) const {
    *stream << "NotifyOnMissingMediaPayloadState[WaitTime=" << waitTime_->load() << "us]";
}

int64_t NotifyOnMissingMediaPayloadState::Now() const {
    return timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
}

}  // namespace media
}  // namespace tavrin
