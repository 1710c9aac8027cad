#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/System/IPrintable.h"
#include "Protocol/BitRate/BitRateSource.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateLimitationReason.h"

#include <cstdint>
#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The current bit-rate limitation of one sent stream: the controller's bit rate, why it is limited
// as the receivers are told, and the strategy outcome behind it. Reported and read on the thread of
// the stream's bit-rate controller.
class IBitRateLimitationMonitor : public system::IPrintable {
public:
    struct BitRateLimitationReport {
        uint64_t bitRate = 0;
        parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason reason =
            parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::None;
        bitrate::BitRateSource source = bitrate::BitRateSource::None;
    };
    using ChangedEvent = event::EventHandler<const BitRateLimitationReport&>;

    virtual void ReportBitRateLimitationStatus(const bitrate::BitRateSource& source, uint64_t bitRate) = 0;
    // False, leaving *report alone, before the first report.
    virtual bool TryGetBitRateLimitation(BitRateLimitationReport* report) const = 0;
    // The observer hears each later change, on the reporting thread.
    virtual std::unique_ptr<disposable::IDisposable> RegisterBitRateLimitationChangedObserver(
        const ChangedEvent::InternalDelegateType& observer) = 0;
};

// "BitRateLimitationReport[BitRate=500kbps, Reason=PublisherLimited]"
inline std::ostream& operator<<(std::ostream& stream,
                                const IBitRateLimitationMonitor::BitRateLimitationReport& report) {
    return stream << "BitRateLimitationReport[BitRate=" << report.bitRate / 1000 << "kbps, Reason=" << report.reason
                  << "]";
}

inline bool operator==(const IBitRateLimitationMonitor::BitRateLimitationReport& a,
                       const IBitRateLimitationMonitor::BitRateLimitationReport& b) {
    return a.bitRate == b.bitRate && a.reason == b.reason && a.source == b.source;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
