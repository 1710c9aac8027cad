#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Observable/IObservable.h"
#include "Common/Threading/SafeStartStop.h"
#include "Media/IMonitorFilterState.h"

#include <atomic>
#include <cstdint>
#include <exception>

namespace tavrin {
namespace media {

// Active while media flows: raises its event when no media payload has come for the wait time.
class NotifyOnMissingMediaPayloadState final : public IMonitorFilterState,
                                               public std::enable_shared_from_this<NotifyOnMissingMediaPayloadState> {
public:
    using DurationObservable = observable::IObservable<std::chrono::microseconds, std::exception>;

    NotifyOnMissingMediaPayloadState(const std::shared_ptr<DurationObservable>& waitTime,
                                     const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                     const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory);

    std::unique_ptr<disposable::IDisposable> RegisterHandler(
        const event::EventHandler<>::InternalDelegateType& handler) override;
    void Activate() override;
    void Deactivate() override;
    void ProcessPayload(const std::shared_ptr<pipeline::Payload>& payload) override;
    void HandleTimeout() override;
    boost::optional<std::chrono::microseconds> GetTimeUntilNextTimeout() const override;
    bool IsActive() const override { return activation_.IsStarted(); }
    void Print(std::ostream* stream) const override;

private:
    int64_t Now() const;

    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<event::EventHandler<>> event_;
    // Written by the monitoring worker and by Activate.
    std::atomic<int64_t> lastPayloadTime_;
    threading::SafeStartStop activation_;
    // Shared with the subscription, which may deliver on any thread.
    const std::shared_ptr<std::atomic<int64_t>> waitTime_;
    std::unique_ptr<disposable::IDisposable> waitTimeSubscription_;
};

}  // namespace media
}  // namespace tavrin
