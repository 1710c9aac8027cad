#pragma once

#include "Protocol/Rtcp/RtcpNackStatistics.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/StatisticsType.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Where the NACK statistics holder of a stream is found.
class IRtcpNackStatisticsLookup {
public:
    virtual ~IRtcpNackStatisticsLookup() = default;

    // False, *holder untouched, when the stream has no holder for the type.
    virtual bool TryGetNackStatistics(rtp::StatisticsType type, const rtp::RtpOriginStatisticsLookupKey& key,
                                      std::shared_ptr<RtcpNackStatistics>* holder) const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
