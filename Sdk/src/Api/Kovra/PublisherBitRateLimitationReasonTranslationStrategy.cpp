#include "Api/Kovra/PublisherBitRateLimitationReasonTranslationStrategy.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

tavrin::kovra::DataQualityReason PublisherBitRateLimitationReasonTranslationStrategy::GetFrom(
    const tavrin::protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason& reason) const {
    using Reason = tavrin::protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
    using tavrin::kovra::DataQualityReason;
    switch (reason) {
        case Reason::None:
            return DataQualityReason::None;
        case Reason::UploadLimited:
            return DataQualityReason::UploadLimited;
        case Reason::DownloadLimited:
            return DataQualityReason::NetworkLimited;
        case Reason::PublisherLimited:
            return DataQualityReason::UploadLimited;
        case Reason::NetworkLimited:
            return DataQualityReason::NetworkLimited;
    }
    // The reason comes from the wire: an unknown one is reported and read as no limitation, so that the
    // notifier keeps serving.
    TAVRIN_DEBUG_ASSERT(false, "Unknown bit rate limitation reason [" << reason << "]");
    return DataQualityReason::None;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
