/*
 * Merges the reports of several notifiers into one event. Each input has a state object that
 * remembers its latest info. A report from an input goes through the dispatcher to
 * OnDataQualityChanged, which stores it, rebuilds the combination from all states and triggers the
 * event only when the result is new.
 */
#include "Api/Kovra/DataQualityNotifierAggregator.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

std::shared_ptr<DataQualityNotifierAggregator> DataQualityNotifierAggregator::CreateDataQualityNotifierAggregator(
    const Notifiers& notifiers, const std::shared_ptr<const DataQualityInfoBuilderFactory>& infoBuilderFactory,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const disposable::DisposableFactory>&,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory) {
    auto aggregator =
        std::make_shared<DataQualityNotifierAggregator>(notifiers, infoBuilderFactory, dispatcher, eventHandlerFactory);
    // Kept out of the constructor because shared_from_this works only once a shared pointer owns
    // the object.
    aggregator->Initialize();
    return aggregator;
}

DataQualityNotifierAggregator::DataQualityNotifierAggregator(
    const Notifiers& notifiers, const std::shared_ptr<const DataQualityInfoBuilderFactory>& infoBuilderFactory,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory)
    : infoBuilderFactory_(infoBuilderFactory),
      dispatcher_(dispatcher),
      dataQualityChanged_(eventHandlerFactory->CreateEventHandler<DataQualityChangedEvent>()),
      registrations_(std::make_unique<disposable::DisposableList>()) {
    for (const auto& entry : notifiers) {
        auto state = std::make_shared<DataQualityNotifierState>();
        state->notifier = std::get<1>(entry);
        // The multimap keeps entries with equal keys, so two video notifiers get a state each.
        states_.emplace(std::get<0>(entry), std::move(state));
    }
}

DataQualityNotifierAggregator::~DataQualityNotifierAggregator() {
    // The listeners go before the states they hold, which hold the notifiers they listen to.
    registrations_->Dispose();
}

void DataQualityNotifierAggregator::Initialize() {
    // Weak, because the aggregator owns the notifiers through its states; a strong pointer in
    // their listeners would close a cycle and keep all of them alive.
    const std::weak_ptr<DataQualityNotifierAggregator> weakSelf = shared_from_this();
    for (const auto& entry : states_) {
        const auto state = entry.second;
        // The listener captures its own state, since the media kind alone does not tell two inputs
        // of the same kind apart.
        registrations_->AddDisposable(
            state->notifier->RegisterDataQualityChangedHandler([weakSelf, state](const DataQualityInfo& info) {
                if (const auto self = weakSelf.lock()) {
                    // From here the queued task holds the aggregator strongly, so it cannot be
                    // destroyed before the report is handled.
                    self->dispatcher_->Dispatch([self, state, info] { self->OnDataQualityChanged(state, info); },
                                                "DataQualityNotifierAggregator::OnDataQualityChanged");
                }
                return true;
            }));
    }
}

void DataQualityNotifierAggregator::OnStreamDataStateChanged(const webrtc::StreamDataState&) {
    TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, "OnStreamDataStateChanged should never be called");
}

void DataQualityNotifierAggregator::OnBitRateLimitationChanged(
    const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&) {
    TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, "OnBitRateLimitationChanged should never be called");
}

std::unique_ptr<disposable::IDisposable> DataQualityNotifierAggregator::RegisterDataQualityChangedHandler(
    const DataQualityChangedEvent::InternalDelegateType& handler) {
    return dataQualityChanged_->AddListener(handler, "");
}

void DataQualityNotifierAggregator::OnDataQualityChanged(const std::shared_ptr<DataQualityNotifierState>& state,
                                                         const DataQualityInfo& info) {
    // Stored before the loop, which reads it back with the others. An input that has not reported
    // yet takes part with the info its state was created with.
    state->lastInfo = info;
    const auto builder = infoBuilderFactory_->CreateDataQualityInfoBuilder();
    for (const auto& entry : states_) {
        builder->AddMediaTypeAndDataQualityInfo(entry.first, entry.second->lastInfo);
    }
    const DataQualityInfo combined = builder->BuildDataQualityInfo();
    // With two video inputs at All and equal reasons, one falling to NoData leaves the combination
    // at All, so nothing is reported. A first result equal to the initial lastInfo_ is not
    // reported either.
    if (combined == lastInfo_) {
        return;
    }
    lastInfo_ = combined;
    dataQualityChanged_->Trigger(combined);
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
