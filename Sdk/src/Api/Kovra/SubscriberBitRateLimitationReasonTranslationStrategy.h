#pragma once

#include "Api/Kovra/IBitRateLimitationReasonTranslationStrategy.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// A subscriber sees every reason as it is.
class SubscriberBitRateLimitationReasonTranslationStrategy : public IBitRateLimitationReasonTranslationStrategy {
public:
    tavrin::kovra::DataQualityReason GetFrom(
        const tavrin::protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason& reason)
        const override;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
