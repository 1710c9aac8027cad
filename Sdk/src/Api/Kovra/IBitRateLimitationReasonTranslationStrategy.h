#pragma once

#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateLimitationReason.h"
#include "Sdk/Kovra/DataQualityReason.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The data quality reason that a notified bit-rate limitation means to one side of a stream.
class IBitRateLimitationReasonTranslationStrategy {
public:
    virtual ~IBitRateLimitationReasonTranslationStrategy() = default;

    // Throws TavrinException for a reason outside the enumeration.
    virtual tavrin::kovra::DataQualityReason GetFrom(
        const tavrin::protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason& reason)
        const = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
