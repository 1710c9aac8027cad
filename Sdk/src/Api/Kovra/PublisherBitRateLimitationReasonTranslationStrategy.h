#pragma once

#include "Api/Kovra/IBitRateLimitationReasonTranslationStrategy.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// A publisher never reports a download or publisher limit: they fold into network and upload limits.
class PublisherBitRateLimitationReasonTranslationStrategy : public IBitRateLimitationReasonTranslationStrategy {
public:
    tavrin::kovra::DataQualityReason GetFrom(
        const tavrin::protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason& reason)
        const override;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
