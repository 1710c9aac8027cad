/*
 * Declares a notifier that wraps another one behind the same interface, so users of
 * IDataQualityNotifier can be given either. Input passes through to the wrapped notifier, while
 * listeners registered here hear only this object's own delayed event. Instances must be owned by
 * a shared_ptr, since the registration, the dispatched tasks and the timer handler all take their
 * references from shared_from_this.
 */
#pragma once

#include "Api/Kovra/IDataQualityNotifier.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"

#include <boost/optional.hpp>

#include <chrono>
#include <map>
#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Reports the first value at once and a later one only once it has stayed the latest for the hold duration
// of its status (0 for a status without one); a value that returns to the last one reported cancels the change.
class HystereticDataQualityNotifier : public IDataQualityNotifier,
                                      public std::enable_shared_from_this<HystereticDataQualityNotifier> {
public:
    using Durations = std::map<tavrin::kovra::DataQualityStatus, std::chrono::milliseconds>;

    static std::shared_ptr<HystereticDataQualityNotifier> CreateHystereticDataQualityNotifier(
        const std::shared_ptr<IDataQualityNotifier>& inner, const Durations& durations,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);

    // Use CreateHystereticDataQualityNotifier.
    HystereticDataQualityNotifier(const std::shared_ptr<IDataQualityNotifier>& inner, const Durations& durations,
                                  const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
                                  const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                  const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                  const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                  const std::shared_ptr<logging::Logger>& logger);
    ~HystereticDataQualityNotifier() override;

    void OnStreamDataStateChanged(const webrtc::StreamDataState& state) override;
    void OnBitRateLimitationChanged(
        const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    // Adds the handler to this object's event, not to that of inner_, so it does not see the
    // undelayed changes.
    std::unique_ptr<disposable::IDisposable> RegisterDataQualityChangedHandler(
        const DataQualityChangedEvent::InternalDelegateType& handler) override;

private:
    // Run once by the create function, after construction; without it no change from inner_
    // arrives.
    void Initialize();
    // Runs on whichever thread inner_ reports from, so it touches no state and only dispatches.
    void OnInnerDataQualityChanged(const DataQualityInfo& info);
    void ApplyInnerDataQuality(const DataQualityInfo& info);
    void SendUpdateNotification();
    void StopTimer();
    void RestartTimer();

    const std::shared_ptr<IDataQualityNotifier> inner_;
    // Looked up by the status of the pending value, the one being changed to, not the one being
    // left.
    const Durations durations_;
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_;
    const std::shared_ptr<DataQualityChangedEvent> dataQualityChanged_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    // Declared after inner_, so it is destroyed first, while this object still holds the notifier
    // it registered with.
    std::unique_ptr<disposable::IDisposable> registration_;
    // Empty until the first value is sent, which is how that value is recognised and skips the
    // timer.
    boost::optional<DataQualityInfo> lastSent_;
    // The latest value received; equal to lastSent_ when no change is waiting.
    boost::optional<DataQualityInfo> pending_;
    // Stays set after it has fired, until the next stop or restart drops it.
    std::shared_ptr<environment::ITimer> timer_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
