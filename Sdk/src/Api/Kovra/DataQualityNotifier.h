#pragma once

#include "Api/Kovra/IBitRateLimitationReasonTranslationStrategy.h"
#include "Api/Kovra/IDataQualityNotifier.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Common/Threading/ThreadsafeDispatcher.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The data quality of one track: NoData or All from its stream's data state, the reason from its bit-rate
// limitation notifications. Reports each change once, on its dispatcher; nothing before the first data state.
// Must be owned by a shared pointer before the first notification.
class DataQualityNotifier : public IDataQualityNotifier, public std::enable_shared_from_this<DataQualityNotifier> {
public:
    DataQualityNotifier(const std::shared_ptr<const IBitRateLimitationReasonTranslationStrategy>& strategy,
                        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
                        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                        const std::shared_ptr<logging::Logger>& logger);

    void OnStreamDataStateChanged(const webrtc::StreamDataState& state) override;
    void OnBitRateLimitationChanged(
        const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    std::unique_ptr<disposable::IDisposable> RegisterDataQualityChangedHandler(
        const DataQualityChangedEvent::InternalDelegateType& handler) override;

private:
    void ApplyStreamDataState(const webrtc::StreamDataState& state);
    void ApplyBitRateLimitation(
        const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification);

    const std::shared_ptr<const IBitRateLimitationReasonTranslationStrategy> strategy_;
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher_;
    const std::shared_ptr<DataQualityChangedEvent> dataQualityChanged_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    tavrin::kovra::DataQualityReason reason_ = tavrin::kovra::DataQualityReason::None;
    boost::optional<tavrin::kovra::DataQualityStatus> status_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
