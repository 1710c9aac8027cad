#pragma once

#include "Sdk/Api/Kovra/DataQualityInfo.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Webrtc/StreamDataState.h"

#include <memory>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Reports the data quality of one track or of several, as it changes.
class IDataQualityNotifier {
public:
    using DataQualityChangedEvent = event::EventHandler<const DataQualityInfo&>;

    virtual ~IDataQualityNotifier() = default;

    virtual void OnStreamDataStateChanged(const webrtc::StreamDataState& state) = 0;
    virtual void OnBitRateLimitationChanged(
        const tavrin::protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterDataQualityChangedHandler(
        const DataQualityChangedEvent::InternalDelegateType& handler) = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
