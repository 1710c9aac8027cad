/*
 * Forwards data quality changes from an inner notifier, but keeps them back until a timer started
 * at creation has fired. The timer and the inner notifier's reports only post work to one
 * dispatcher, and the holding flag and the held value are read and written in that work alone.
 * Stream state and bit-rate calls go to the inner notifier at once, even during the delay.
 */
#include "Api/Kovra/DelayedStartingDataQualityNotifier.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

std::shared_ptr<DelayedStartingDataQualityNotifier>
DelayedStartingDataQualityNotifier::CreateDelayedStartingDataQualityNotifier(
    const std::shared_ptr<IDataQualityNotifier>& inner, const std::chrono::milliseconds& delay,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory) {
    // Two steps are needed because Initialize calls shared_from_this, which works only once a
    // shared pointer owns the object, so not in the constructor.
    auto notifier = std::make_shared<DelayedStartingDataQualityNotifier>(inner, delay, dispatcher, eventHandlerFactory,
                                                                         timerFactory);
    notifier->Initialize();
    return notifier;
}

DelayedStartingDataQualityNotifier::DelayedStartingDataQualityNotifier(
    const std::shared_ptr<IDataQualityNotifier>& inner, const std::chrono::milliseconds& delay,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory)
    : inner_(inner),
      delay_(delay),
      dispatcher_(dispatcher),
      dataQualityChanged_(eventHandlerFactory->CreateEventHandler<DataQualityChangedEvent>()),
      timerFactory_(timerFactory) {}

DelayedStartingDataQualityNotifier::~DelayedStartingDataQualityNotifier() {
    // The timer is absent if Initialize has not got as far as creating it.
    if (timer_) {
        timer_->Stop();
    }
}

void DelayedStartingDataQualityNotifier::Initialize() {
    const std::weak_ptr<DelayedStartingDataQualityNotifier> weakSelf = shared_from_this();
    timer_ = timerFactory_->CreateTimer(std::chrono::microseconds(delay_), "");
    // The notifier owns the timer, so a strong pointer in the timer's handler would keep both
    // alive. The posted work does hold a strong one, so the notifier lives until EndDelay has run.
    timer_->RegisterTimeoutHandler([weakSelf](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weakSelf.lock()) {
            self->dispatcher_->Dispatch([self] { self->EndDelay(); }, "DelayedStartingDataQualityNotifier::OnTimeout");
        }
    });
    timer_->Start();
    registration_ = inner_->RegisterDataQualityChangedHandler(DataQualityChangedEvent::CreateEventListener(
        &DelayedStartingDataQualityNotifier::OnInnerDataQualityChanged, weakSelf, std::placeholders::_1));
}

void DelayedStartingDataQualityNotifier::OnStreamDataStateChanged(const webrtc::StreamDataState& state) {
    inner_->OnStreamDataStateChanged(state);
}

void DelayedStartingDataQualityNotifier::OnBitRateLimitationChanged(
    const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    inner_->OnBitRateLimitationChanged(notification);
}

std::unique_ptr<disposable::IDisposable> DelayedStartingDataQualityNotifier::RegisterDataQualityChangedHandler(
    const DataQualityChangedEvent::InternalDelegateType& handler) {
    return dataQualityChanged_->AddListener(handler, "");
}

void DelayedStartingDataQualityNotifier::OnInnerDataQualityChanged(const DataQualityInfo& info) {
    auto self = shared_from_this();
    dispatcher_->Dispatch(
        [self, info] {
            // With a delay of 500 ms and reports at 100, 300 and 700 ms, the second replaces the
            // first in held_, EndDelay reports it at about 500 ms, and the third goes out
            // directly.
            if (self->holding_) {
                self->held_ = info;
                return;
            }
            self->dataQualityChanged_->Trigger(info);
        },
        "DelayedStartingDataQualityNotifier::OnInnerDataQualityChanged");
}

void DelayedStartingDataQualityNotifier::EndDelay() {
    // From here on reports pass straight through. If none came during the delay, nothing is
    // triggered now.
    holding_ = false;
    if (held_) {
        dataQualityChanged_->Trigger(*held_);
    }
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
