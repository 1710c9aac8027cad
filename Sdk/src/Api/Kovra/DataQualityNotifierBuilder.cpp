/*
 * Builds the chain that turns the stream events of a set of tracks into one data quality notifier.
 * Callers add tracks and a dispatcher, optionally a delay and hold durations, and then call one of
 * the two build methods, which differ only in how limitation reasons are translated. Events pass
 * from each stream to that track's notifier, then to the aggregator and through the optional
 * stages. The caller receives the last stage and, separately, the handle for the stream
 * registrations.
 */
#include "Api/Kovra/DataQualityNotifierBuilder.h"

#include "Api/Kovra/DataQualityNotifier.h"
#include "Api/Kovra/DataQualityNotifierAggregator.h"
#include "Api/Kovra/DelayedStartingDataQualityNotifier.h"
#include "Api/Kovra/HystereticDataQualityNotifier.h"
#include "Api/Kovra/PublisherBitRateLimitationReasonTranslationStrategy.h"
#include "Api/Kovra/SubscriberBitRateLimitationReasonTranslationStrategy.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/System/Checks.h"
#include "Webrtc/IStream.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

DataQualityNotifierBuilder::DataQualityNotifierBuilder(
    const std::shared_ptr<const DataQualityInfoBuilderFactory>& infoBuilderFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : infoBuilderFactory_(infoBuilderFactory),
      disposableFactory_(disposableFactory),
      eventHandlerFactory_(eventHandlerFactory),
      timerFactory_(timerFactory),
      timeProvider_(timeProvider),
      logger_(logger) {}

// Tracks are not checked for duplicates: one added twice gets two notifiers and two sets of
// registrations.
void DataQualityNotifierBuilder::AddMediaStreamTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track) {
    tracks_.push_back(track);
}

DataQualityNotifierBuilder& DataQualityNotifierBuilder::WithDispatcher(
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher) {
    dispatcher_ = dispatcher;
    return *this;
}

// A delay of zero still counts as set, so the delaying stage is added for it as well.
DataQualityNotifierBuilder& DataQualityNotifierBuilder::WithStartDelay(const std::chrono::milliseconds& delay) {
    startDelay_ = delay;
    return *this;
}

// Durations are kept per status, and a single entry is enough to add the hysteresis stage, even
// with a duration of zero.
DataQualityNotifierBuilder& DataQualityNotifierBuilder::WithHysteresis(const tavrin::kovra::DataQualityStatus& status,
                                                                       const std::chrono::milliseconds& duration) {
    holdDurations_[status] = duration;
    return *this;
}

// Runs before anything is registered, so a failed check leaves no observers on the streams and
// *notifier unchanged.
void DataQualityNotifierBuilder::CheckReady() const {
    TAVRIN_CHECK_AT_LEVEL(dispatcher_ != nullptr, logging::LogLevel::Warn, "Dispatcher not set");
    TAVRIN_CHECK_AT_LEVEL(!tracks_.empty(), logging::LogLevel::Warn, "No media stream tracks provided");
}

std::unique_ptr<disposable::IDisposable> DataQualityNotifierBuilder::BuildDataQualityNotifierForSubscriber(
    std::shared_ptr<IDataQualityNotifier>* notifier) const {
    CheckReady();
    return BuildDataQualityNotifier(std::make_shared<SubscriberBitRateLimitationReasonTranslationStrategy>(), notifier);
}

std::unique_ptr<disposable::IDisposable> DataQualityNotifierBuilder::BuildDataQualityNotifierForPublisher(
    std::shared_ptr<IDataQualityNotifier>* notifier) const {
    CheckReady();
    return BuildDataQualityNotifier(std::make_shared<PublisherBitRateLimitationReasonTranslationStrategy>(), notifier);
}

std::unique_ptr<disposable::IDisposable> DataQualityNotifierBuilder::BuildDataQualityNotifier(
    const std::shared_ptr<IBitRateLimitationReasonTranslationStrategy>& strategy,
    std::shared_ptr<IDataQualityNotifier>* notifier) const {
    using BitRateEvent =
        event::EventHandler<const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification&>;
    using DataStateEvent = event::EventHandler<const webrtc::StreamDataState&>;
    // Collects two handles per track, so three tracks give six.
    auto registrations = std::make_unique<disposable::DisposableList>();
    DataQualityNotifierAggregator::Notifiers notifiers;
    notifiers.reserve(tracks_.size());
    for (const auto& track : tracks_) {
        const auto trackNotifier =
            std::make_shared<DataQualityNotifier>(strategy, dispatcher_, eventHandlerFactory_, logger_);
        // Typed as the interface because the listeners below bind the interface's member
        // functions.
        const std::weak_ptr<IDataQualityNotifier> weakNotifier = trackNotifier;
        const auto stream = track->GetIStream();
        // The streams hold the notifiers weakly: only the aggregator keeps them.
        registrations->AddDisposable(stream->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
            BitRateEvent::CreateEventListener(&IDataQualityNotifier::OnBitRateLimitationChanged, weakNotifier,
                                              std::placeholders::_1)));
        registrations->AddDisposable(stream->RegisterStreamDataStateChangeObserver(DataStateEvent::CreateEventListener(
            &IDataQualityNotifier::OnStreamDataStateChanged, weakNotifier, std::placeholders::_1)));
        // The kind decides how the aggregator counts this track. A track notifier reports All for
        // any data, and the aggregator turns that into AudioOnly when only audio tracks have data.
        notifiers.emplace_back(track->GetKind(), trackNotifier);
    }
    // Created even for a single track, since a lone audio track would otherwise be reported as
    // All.
    std::shared_ptr<IDataQualityNotifier> chain = DataQualityNotifierAggregator::CreateDataQualityNotifierAggregator(
        notifiers, infoBuilderFactory_, dispatcher_, disposableFactory_, eventHandlerFactory_);
    // Each stage takes the previous one as its source and replaces it in chain, so the order
    // matters: the hysteresis works on what the delayed stage reports, not on the aggregator
    // directly. With neither option the caller gets the aggregator itself.
    if (startDelay_) {
        chain = DelayedStartingDataQualityNotifier::CreateDelayedStartingDataQualityNotifier(
            chain, *startDelay_, dispatcher_, eventHandlerFactory_, timerFactory_);
    }
    if (!holdDurations_.empty()) {
        chain = HystereticDataQualityNotifier::CreateHystereticDataQualityNotifier(
            chain, holdDurations_, dispatcher_, eventHandlerFactory_, timerFactory_, timeProvider_, logger_);
    }
    *notifier = std::move(chain);
    // *notifier is set only after the whole chain exists, so an exception on the way leaves the
    // caller's pointer as it was. The registrations refer to the track notifiers weakly, so
    // holding this handle does not keep the chain alive; the caller has to hold *notifier too.
    return registrations;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
