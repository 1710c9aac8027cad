/*
 * Declares a data quality notifier that wraps another and delays only its output. The static
 * creation function also starts the timer and subscribes to the inner notifier; the plain
 * constructor does neither, so an object made with it alone would report nothing. Listeners
 * register with this object's own event, not with the inner notifier.
 */
#pragma once

#include "Api/Kovra/IDataQualityNotifier.h"

#include "Common/Environment/ITimer.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Holds back what its inner notifier reports until a delay from its creation has passed, then reports the
// latest value held, once, and everything afterwards as it comes.
class DelayedStartingDataQualityNotifier : public IDataQualityNotifier,
                                           public std::enable_shared_from_this<DelayedStartingDataQualityNotifier> {
public:
    // The delay starts to run inside this call, just before the handler is registered with the
    // inner notifier.
    static std::shared_ptr<DelayedStartingDataQualityNotifier> CreateDelayedStartingDataQualityNotifier(
        const std::shared_ptr<IDataQualityNotifier>& inner, const std::chrono::milliseconds& delay,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory);

    // Use CreateDelayedStartingDataQualityNotifier.
    DelayedStartingDataQualityNotifier(const std::shared_ptr<IDataQualityNotifier>& inner,
                                       const std::chrono::milliseconds& delay,
                                       const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
                                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                       const std::shared_ptr<network::ITimerFactory>& timerFactory);
    ~DelayedStartingDataQualityNotifier() override;

    void OnStreamDataStateChanged(const webrtc::StreamDataState& state) override;
    void OnBitRateLimitationChanged(
        const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    // Registering does not replay the held value: it goes to the handlers present when the delay
    // ends.
    std::unique_ptr<disposable::IDisposable> RegisterDataQualityChangedHandler(
        const DataQualityChangedEvent::InternalDelegateType& handler) override;

private:
    void Initialize();
    // Copies the info into work for the dispatcher, and only there is it decided whether to hold
    // or report it.
    void OnInnerDataQualityChanged(const DataQualityInfo& info);
    void EndDelay();

    const std::shared_ptr<IDataQualityNotifier> inner_;
    const std::chrono::milliseconds delay_;
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_;
    const std::shared_ptr<DataQualityChangedEvent> dataQualityChanged_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    // Declared after inner_, so it is destroyed before this object lets go of the inner notifier.
    std::unique_ptr<disposable::IDisposable> registration_;
    std::shared_ptr<environment::ITimer> timer_;
    // Empty means that no report has come during the delay; a newer report replaces an older one.
    boost::optional<DataQualityInfo> held_;
    // Starts true so that a report arriving while Initialize is still registering is held too.
    // Once false it stays false.
    bool holding_ = true;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
