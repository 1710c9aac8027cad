#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Protocol/BitRate/BitRateSummary.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace bitrate {

// The RTCP side's occasion for a bit-rate decision (a receiver report, TMMBR, override or network
// change). Listeners run synchronously, one event at a time, under the event's own lock.
class IBitRateCalculationEvent {
public:
    struct BitRateCalculationData {
        int32_t NetworkConnectionType = 0;
        uint32_t SubscriptionStreamIdentifier = 0;
        uint32_t SenderSsrc = 0;
        BitRateSummary Summary;
    };

    // Returns false to be removed.
    using Listener = std::function<bool(const BitRateCalculationData&)>;

    virtual ~IBitRateCalculationEvent() = default;
    virtual std::unique_ptr<disposable::IDisposable> RegisterBitRateCalculationEventHandler(Listener listener) = 0;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
