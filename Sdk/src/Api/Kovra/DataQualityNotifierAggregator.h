/*
 * Offers the merged quality of several notifiers through the same interface the inputs have, so
 * that further notifiers can be stacked on top of it. The states are shared between the map and
 * the listeners registered on the inputs, and are updated by tasks on the dispatcher. An instance
 * becomes active only through the static creation method.
 */
#pragma once

#include "Api/Kovra/IDataQualityNotifier.h"

#include "Sdk/Api/Kovra/DataQualityInfoBuilderFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/Sdp/SdpMediaValueType.h"

#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// One data quality over the notifiers of several tracks, each under its media kind: reports the combination
// of their last infos whenever it changes. Its inputs are its notifiers; it takes no stream events itself.
class DataQualityNotifierAggregator : public IDataQualityNotifier,
                                      public std::enable_shared_from_this<DataQualityNotifierAggregator> {
public:
    using Notifiers =
        std::vector<std::tuple<tavrin::protocol::sdp::SdpMediaValueType, std::shared_ptr<IDataQualityNotifier>>>;

    // Constructs the aggregator and then calls Initialize. An object made with the constructor
    // alone listens to none of its notifiers and so reports nothing.
    static std::shared_ptr<DataQualityNotifierAggregator> CreateDataQualityNotifierAggregator(
        const Notifiers& notifiers, const std::shared_ptr<const DataQualityInfoBuilderFactory>& infoBuilderFactory,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);

    // Use CreateDataQualityNotifierAggregator.
    DataQualityNotifierAggregator(const Notifiers& notifiers,
                                  const std::shared_ptr<const DataQualityInfoBuilderFactory>& infoBuilderFactory,
                                  const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
                                  const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory);
    ~DataQualityNotifierAggregator() override;

    // Throw TavrinException: an aggregator hears only its notifiers.
    void OnStreamDataStateChanged(const webrtc::StreamDataState& state) override;
    void OnBitRateLimitationChanged(
        const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    std::unique_ptr<disposable::IDisposable> RegisterDataQualityChangedHandler(
        const DataQualityChangedEvent::InternalDelegateType& handler) override;

    // One input and its latest report. The input's listener shares ownership, so it can pass the
    // state on without looking it up in the map.
    struct DataQualityNotifierState {
        std::shared_ptr<IDataQualityNotifier> notifier;
        DataQualityInfo lastInfo;
    };

    // Runs as a dispatcher task. It reads every state and updates lastInfo_ without a lock, so
    // calls must not overlap.
    void OnDataQualityChanged(const std::shared_ptr<DataQualityNotifierState>& state, const DataQualityInfo& info);

private:
    // To be called once, when a shared pointer owns the object; a second call would register every
    // listener again.
    void Initialize();

    // Filled in the constructor and not changed afterwards. Its iteration order is unspecified,
    // which does no harm because the combined result does not depend on the order of the entries.
    std::unordered_multimap<tavrin::protocol::sdp::SdpMediaValueType, std::shared_ptr<DataQualityNotifierState>>
        states_;
    const std::shared_ptr<const DataQualityInfoBuilderFactory> infoBuilderFactory_;
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_;
    const std::shared_ptr<DataQualityChangedEvent> dataQualityChanged_;
    // Handles of the listeners on the inputs, disposed of explicitly in the destructor.
    const std::unique_ptr<disposable::DisposableList> registrations_;
    // The combination last triggered, kept to suppress repeats.
    DataQualityInfo lastInfo_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
