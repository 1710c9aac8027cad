/*
 * Declares a monitor state built from two independent parts: an event that handlers register with,
 * and a start/stop guard that decides whether payloads may trigger it.
 */
#pragma once

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/SafeStartStop.h"
#include "Media/IMonitorFilterState.h"

namespace tavrin {
namespace media {

// Active while media is missing: raises its event for every media payload that comes.
class NotifyOnNewMediaPayloadState final : public IMonitorFilterState {
public:
    explicit NotifyOnNewMediaPayloadState(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory);

    std::unique_ptr<disposable::IDisposable> RegisterHandler(
        const event::EventHandler<>::InternalDelegateType& handler) override;
    void Activate() override;
    void Deactivate() override;
    void ProcessPayload(const std::shared_ptr<pipeline::Payload>& payload) override;
    // Required by the interface; it raises no event here.
    void HandleTimeout() override;
    boost::optional<std::chrono::microseconds> GetTimeUntilNextTimeout() const override;
    // Reads the guard that Activate and Deactivate switch, so there is no second flag to keep in
    // step.
    bool IsActive() const override { return activation_.IsStarted(); }
    void Print(std::ostream* stream) const override { *stream << "NotifyOnNewMediaPayloadState"; }

private:
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    // Created once in the constructor and not replaced, so registrations do not depend on whether
    // the state is active.
    const std::shared_ptr<event::EventHandler<>> event_;
    threading::SafeStartStop activation_;
};

}  // namespace media
}  // namespace tavrin
