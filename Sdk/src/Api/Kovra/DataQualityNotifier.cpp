/*
 * Turns a stream's data state and its bit-rate limitation notifications into data quality events.
 * The public callbacks only queue a copy of their argument on the dispatcher, and the Apply
 * methods do the work there, which lets them use the status and reason without a lock. Each Apply
 * method updates its own half, ignores a repeat, and reports both halves together.
 */
#include "Api/Kovra/DataQualityNotifier.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

DataQualityNotifier::DataQualityNotifier(
    const std::shared_ptr<const IBitRateLimitationReasonTranslationStrategy>& strategy,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : strategy_(strategy),
      dispatcher_(dispatcher),
      dataQualityChanged_(eventHandlerFactory->CreateEventHandler<DataQualityChangedEvent>()),
      logger_(logger) {}

void DataQualityNotifier::OnStreamDataStateChanged(const webrtc::StreamDataState& state) {
    auto self = shared_from_this();
    // The task owns the notifier, so it stays alive until the task has run, and the state is
    // copied because the caller's reference may be gone by then.
    dispatcher_->Dispatch([self, state] { self->ApplyStreamDataState(state); },
                          "DataQualityNotifier::OnStreamDataStateChanged");
}

void DataQualityNotifier::OnBitRateLimitationChanged(
    const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    auto self = shared_from_this();
    dispatcher_->Dispatch([self, notification] { self->ApplyBitRateLimitation(notification); },
                          "DataQualityNotifier::OnBitRateLimitationChanged");
}

std::unique_ptr<disposable::IDisposable> DataQualityNotifier::RegisterDataQualityChangedHandler(
    const DataQualityChangedEvent::InternalDelegateType& handler) {
    // The current quality is not passed to a new listener here; it has to wait for the next
    // change.
    return dataQualityChanged_->AddListener(handler, "");
}

void DataQualityNotifier::ApplyStreamDataState(const webrtc::StreamDataState& state) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "DataQualityNotifier::OnStreamDataStateChanged");
    tavrin::kovra::DataQualityStatus status;
    switch (state) {
        case webrtc::StreamDataState::kNone:
            status = tavrin::kovra::DataQualityStatus::NoData;
            break;
        case webrtc::StreamDataState::kData:
            status = tavrin::kovra::DataQualityStatus::All;
            break;
        // This path must not reach the code below, since status has no value on it.
        default:
            TAVRIN_FAIL("Unknown stream data state received [" << state << "]");
    }
    // An empty status_ equals nothing, so the first state is reported even when it is NoData. A
    // kNone, kNone, kData sequence gives two events, NoData and then All.
    if (status_ && *status_ == status) {
        return;
    }
    status_ = status;
    dataQualityChanged_->Trigger(DataQualityInfo{status, reason_});
}

void DataQualityNotifier::ApplyBitRateLimitation(
    const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "DataQualityNotifier::OnBitRateLimitationChanged");
    const auto reason = strategy_->GetFrom(notification.Reason);
    // The translated reasons are compared, so different notifications that the strategy maps to
    // the same reason cause no further event.
    if (reason == reason_) {
        return;
    }
    reason_ = reason;
    // Held until the first data state, which reports it.
    if (!status_) {
        return;
    }
    dataQualityChanged_->Trigger(DataQualityInfo{*status_, reason_});
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
