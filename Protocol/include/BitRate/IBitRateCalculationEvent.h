#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Network/NetworkConnectionType.h"
#include "Protocol/BitRate/BitRateSummary.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace bitrate {

// The RTCP side's occasion for a bit-rate decision of one sent stream: after each receiver report,
// TMMBR, override or change of the network connection type, one record of what the receivers can
// take. Listeners of one event run one at a time, in the order of the occasions, on the thread of
// one of them and with no lock of the event held.
class IBitRateCalculationEvent {
public:
    struct BitRateCalculationData {
        network::NetworkConnectionType NetworkConnectionType = network::NetworkConnectionType::Unknown;
        // The receiver whose limit is the lower of the available and the TMMBR bit rate (the last
        // counted round-trip-time outlier without a limit; 0 without either).
        uint32_t SubscriptionStreamIdentifier = 0;
        uint32_t SenderSsrc = 0;
        BitRateSummary Summary;
    };

    using Event = event::EventHandler<const BitRateCalculationData&>;
    // Returns false to be removed.
    using Listener = Event::InternalDelegateType;

    virtual ~IBitRateCalculationEvent() = default;
    virtual std::unique_ptr<disposable::IDisposable> RegisterBitRateCalculationEventHandler(
        const Listener& listener) = 0;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
