/*
 * Watches for media to return and needs no clock. While the state is active, each non-control
 * payload triggers the event; it does not deactivate itself, so the event repeats until the owner
 * calls Deactivate.
 */
#include "NotifyOnNewMediaPayloadState.h"

#include "Media/AssertWhenFilterCallsInactiveState.h"

namespace tavrin {
namespace media {

NotifyOnNewMediaPayloadState::NotifyOnNewMediaPayloadState(
    const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
    : eventHandlerFactory_(eventHandlerFactory),
      event_(eventHandlerFactory->CreateEventHandler<event::EventHandler<>>()) {}

std::unique_ptr<disposable::IDisposable> NotifyOnNewMediaPayloadState::RegisterHandler(
    const event::EventHandler<>::InternalDelegateType& handler) {
    return event_->AddListener(handler, std::string());
}

void NotifyOnNewMediaPayloadState::Activate() {
    // Nothing has to be reset on start or stop, so the guarded actions are empty and only the
    // started state changes.
    activation_.GuardedStartAndWait([] {});
}

void NotifyOnNewMediaPayloadState::Deactivate() {
    activation_.GuardedStopAndWait([] {});
}

void NotifyOnNewMediaPayloadState::ProcessPayload(const std::shared_ptr<pipeline::Payload>& payload) {
    AssertWhenFilterCallsInactiveState::AssertIfStateIsInactive(*this, "ProcessPayload");
    // Control payloads are no sign that media is back.
    if (IsActive() && payload->GetMediaType() != pipeline::MediaType::kControl) {
        event_->Trigger();
    }
}

// Only the activity check is done, as this state asks for no timeout.
void NotifyOnNewMediaPayloadState::HandleTimeout() {
    AssertWhenFilterCallsInactiveState::AssertIfStateIsInactive(*this, "HandleTimeout");
}

boost::optional<std::chrono::microseconds> NotifyOnNewMediaPayloadState::GetTimeUntilNextTimeout() const {
    AssertWhenFilterCallsInactiveState::AssertIfStateIsInactive(*this, "GetTimeUntilNextTimeout");
    // No value means that there is no deadline to wait for, even while active.
    return boost::none;
}

}  // namespace media
}  // namespace tavrin
