/*
 * Delays changes of data quality until they have lasted. Stream states and bit-rate limitations go
 * straight to the wrapped notifier; the changes it reports come back through a listener and are
 * dispatched as tasks, which compare them with the pending and the last sent value and then send,
 * cancel or start a timer. A timeout takes the same dispatcher before it sends. Outside the
 * destructor, those two values and the timer are touched only in these tasks, without a lock, so
 * the code relies on the dispatcher running them one at a time.
 */
#include "Api/Kovra/HystereticDataQualityNotifier.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <boost/log/attributes/named_scope.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Boost.Log keeps named scopes per thread and drops them when the enclosing block ends, so each
// method opens its own, also when it runs as a dispatched task.
#define TAVRIN_HYSTERESIS_SCOPE() BOOST_LOG_NAMED_SCOPE("HystereticDataQualityNotifier")

std::shared_ptr<HystereticDataQualityNotifier> HystereticDataQualityNotifier::CreateHystereticDataQualityNotifier(
    const std::shared_ptr<IDataQualityNotifier>& inner, const Durations& durations,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger) {
    auto notifier = std::make_shared<HystereticDataQualityNotifier>(inner, durations, dispatcher, eventHandlerFactory,
                                                                    timerFactory, timeProvider, logger);
    // Registration needs shared_from_this, which works only once a shared_ptr owns the object, so
    // it cannot move into the constructor.
    notifier->Initialize();
    return notifier;
}

HystereticDataQualityNotifier::HystereticDataQualityNotifier(
    const std::shared_ptr<IDataQualityNotifier>& inner, const Durations& durations,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : inner_(inner),
      durations_(durations),
      dispatcher_(dispatcher),
      dataQualityChanged_(eventHandlerFactory->CreateEventHandler<DataQualityChangedEvent>()),
      timerFactory_(timerFactory),
      timeProvider_(timeProvider),
      logger_(logger) {}

HystereticDataQualityNotifier::~HystereticDataQualityNotifier() {
    if (timer_) {
        timer_->Stop();
    }
}

void HystereticDataQualityNotifier::Initialize() {
    // This object owns inner_, so a strong reference in the listener that inner_ is given could
    // form a cycle.
    const std::weak_ptr<HystereticDataQualityNotifier> weakSelf = shared_from_this();
    registration_ = inner_->RegisterDataQualityChangedHandler(DataQualityChangedEvent::CreateEventListener(
        &HystereticDataQualityNotifier::OnInnerDataQualityChanged, weakSelf, std::placeholders::_1));
}

void HystereticDataQualityNotifier::OnStreamDataStateChanged(const webrtc::StreamDataState& state) {
    inner_->OnStreamDataStateChanged(state);
}

void HystereticDataQualityNotifier::OnBitRateLimitationChanged(
    const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    inner_->OnBitRateLimitationChanged(notification);
}

std::unique_ptr<disposable::IDisposable> HystereticDataQualityNotifier::RegisterDataQualityChangedHandler(
    const DataQualityChangedEvent::InternalDelegateType& handler) {
    return dataQualityChanged_->AddListener(handler, "");
}

void HystereticDataQualityNotifier::OnInnerDataQualityChanged(const DataQualityInfo& info) {
    TAVRIN_HYSTERESIS_SCOPE();
    auto self = shared_from_this();
    // The task holds self and a copy of info, as the caller's reference may have ended by the time
    // it runs.
    dispatcher_->Dispatch([self, info] { self->ApplyInnerDataQuality(info); },
                          "HystereticDataQualityNotifier::OnInnerDataQualityChanged");
}

void HystereticDataQualityNotifier::ApplyInnerDataQuality(const DataQualityInfo& info) {
    TAVRIN_HYSTERESIS_SCOPE();
    TAVRIN_LOG(logger_, Debug) << "Received data quality notification: [" << info << "]";
    // A repeat leaves a running timer alone; restarting it would let a source that repeats its
    // value faster than the hold duration postpone the report forever.
    if (pending_ && *pending_ == info) {
        return;
    }
    pending_ = info;
    if (!lastSent_) {
        SendUpdateNotification();
        return;
    }
    // Example: A was sent, B (500 ms) arrives at 0 and C (1000 ms) at 300. C replaces B and its
    // timer is due at 1300; if A returns at 900, the timer is stopped and nothing is sent.
    if (info == *lastSent_) {
        StopTimer();
        return;
    }
    RestartTimer();
}

void HystereticDataQualityNotifier::SendUpdateNotification() {
    TAVRIN_HYSTERESIS_SCOPE();
    TAVRIN_CHECK_AT_LEVEL(
        pending_, logging::LogLevel::Warn,
        "Programming error: Cannot call SendUpdateNotification without having received a quality update first");
    TAVRIN_LOG(logger_, Debug) << "Sending data quality notification: [" << *pending_ << "]";
    lastSent_ = pending_;
    dataQualityChanged_->Trigger(*lastSent_);
}

void HystereticDataQualityNotifier::StopTimer() {
    TAVRIN_HYSTERESIS_SCOPE();
    if (timer_) {
        timer_->Stop();
        timer_.reset();
    }
    TAVRIN_LOG(logger_, Debug) << "Stopped timer";
}

void HystereticDataQualityNotifier::RestartTimer() {
    TAVRIN_HYSTERESIS_SCOPE();
    TAVRIN_CHECK_AT_LEVEL(pending_, logging::LogLevel::Warn,
                          "Programming error: Need to have received at least one notification before trying to start "
                          "timer");
    const auto found = durations_.find(pending_->status);
    const std::chrono::milliseconds duration = found == durations_.end() ? std::chrono::milliseconds(0) : found->second;
    // The old timer must be stopped before timer_ is overwritten, or it could still fire for the
    // value just replaced.
    StopTimer();
    TAVRIN_LOG(logger_, Debug) << "Setting timer for [" << duration.count() << "] milliseconds";
    const std::weak_ptr<HystereticDataQualityNotifier> weakSelf = shared_from_this();
    // The conversion to microseconds is exact: 500 ms becomes 500000. A duration of 0 still goes
    // through a timer and the dispatcher instead of sending from here.
    timer_ = timerFactory_->CreateTimer(std::chrono::microseconds(duration), "");
    // this object owns the timer and the timer its handler, so capturing self strongly would keep
    // all of them alive.
    timer_->RegisterTimeoutHandler([weakSelf](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weakSelf.lock()) {
            self->dispatcher_->Dispatch([self] { self->SendUpdateNotification(); },
                                        "HystereticDataQualityNotifier::OnTimeout");
        }
    });
    timer_->Start();
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
