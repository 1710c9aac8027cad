#pragma once

#include "Api/Kovra/IBitRateLimitationReasonTranslationStrategy.h"
#include "Api/Kovra/IDataQualityNotifier.h"

#include "Sdk/Api/Kovra/DataQualityInfoBuilderFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Webrtc/IMediaStreamTrack.h"

#include <boost/optional.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Assembles the data quality of a publisher or a renderer over its tracks: one notifier per track on the
// track's stream, their aggregator, then a delayed start and a hysteresis when asked for. Built once.
class DataQualityNotifierBuilder {
public:
    DataQualityNotifierBuilder(const std::shared_ptr<const DataQualityInfoBuilderFactory>& infoBuilderFactory,
                               const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                               const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                               const std::shared_ptr<network::ITimerFactory>& timerFactory,
                               const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                               const std::shared_ptr<logging::Logger>& logger);

    void AddMediaStreamTrack(const std::shared_ptr<webrtc::IMediaStreamTrack>& track);
    // Required: every notifier of the chain works on it.
    DataQualityNotifierBuilder& WithDispatcher(const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher);
    DataQualityNotifierBuilder& WithStartDelay(const std::chrono::milliseconds& delay);
    // How long a value of that status must hold before it is reported; replaces an earlier one.
    DataQualityNotifierBuilder& WithHysteresis(const tavrin::kovra::DataQualityStatus& status,
                                               const std::chrono::milliseconds& duration);

    // The outermost notifier goes into *notifier; the handle ends the registrations on the streams. Throws
    // TavrinException without a dispatcher or without a track.
    std::unique_ptr<disposable::IDisposable> BuildDataQualityNotifierForSubscriber(
        std::shared_ptr<IDataQualityNotifier>* notifier) const;
    std::unique_ptr<disposable::IDisposable> BuildDataQualityNotifierForPublisher(
        std::shared_ptr<IDataQualityNotifier>* notifier) const;

private:
    void CheckReady() const;
    std::unique_ptr<disposable::IDisposable> BuildDataQualityNotifier(
        const std::shared_ptr<IBitRateLimitationReasonTranslationStrategy>& strategy,
        std::shared_ptr<IDataQualityNotifier>* notifier) const;

    const std::shared_ptr<const DataQualityInfoBuilderFactory> infoBuilderFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<std::chrono::milliseconds> startDelay_;
    std::map<tavrin::kovra::DataQualityStatus, std::chrono::milliseconds> holdDurations_;
    std::vector<std::shared_ptr<webrtc::IMediaStreamTrack>> tracks_;
    std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
