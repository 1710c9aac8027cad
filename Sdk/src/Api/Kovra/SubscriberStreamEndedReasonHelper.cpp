/*
 * Sorts stream-end reasons into those that are likely final for the origin and those after which
 * it may come back.
 */
#include "Api/Kovra/SubscriberStreamEndedReasonHelper.h"

#include "Common/System/Checks.h"

#include <cstdint>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

bool SubscriberStreamEndedReasonHelper::HasOriginLikelyEndedForGood(const tavrin::kovra::StreamEndedReason& reason) {
    using tavrin::kovra::StreamEndedReason;
    switch (reason) {
        case StreamEndedReason::Ended:
        case StreamEndedReason::Censored:
        case StreamEndedReason::AppBackground:
        // StreamEndedReasonHelper yields Custom for text it does not recognize, so an unknown
        // reason counts as final.
        case StreamEndedReason::Custom:
        case StreamEndedReason::KovraStop:
            return true;
        case StreamEndedReason::Failed:
        case StreamEndedReason::Maintenance:
        case StreamEndedReason::Capacity:
        case StreamEndedReason::Overload:
            // Failures, maintenance and lack of capacity are treated as passing conditions.
            return false;
    }
    TAVRIN_FAIL("Unknown stream ended reason [" << static_cast<int32_t>(reason) << "]");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
