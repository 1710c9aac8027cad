#pragma once

#include "Media/IMonitorFilterState.h"

#include <memory>

namespace tavrin {
namespace media {

// Forwards every call to the state it wraps, and deactivates that state when the last holder of the
// decorator lets it go, so that a released missing-payload state raises no further event.
class MonitorFilterStateDeactivateWhenDestructedDecorator final : public IMonitorFilterState {
public:
    // Fails with TavrinException on an empty state.
    explicit MonitorFilterStateDeactivateWhenDestructedDecorator(const std::shared_ptr<IMonitorFilterState>& state);
    ~MonitorFilterStateDeactivateWhenDestructedDecorator() override;

    void Print(std::ostream* stream) const override { state_->Print(stream); }
    std::unique_ptr<disposable::IDisposable> RegisterHandler(
        const event::EventHandler<>::InternalDelegateType& handler) override {
        return state_->RegisterHandler(handler);
    }
    void Activate() override { state_->Activate(); }
    void Deactivate() override { state_->Deactivate(); }
    void ProcessPayload(const std::shared_ptr<pipeline::Payload>& payload) override { state_->ProcessPayload(payload); }
    void HandleTimeout() override { state_->HandleTimeout(); }
    boost::optional<std::chrono::microseconds> GetTimeUntilNextTimeout() const override {
        return state_->GetTimeUntilNextTimeout();
    }
    bool IsActive() const override { return state_->IsActive(); }

private:
    const std::shared_ptr<IMonitorFilterState> state_;
};

}  // namespace media
}  // namespace tavrin
