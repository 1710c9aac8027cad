#include "Api/Kovra/StreamEndedReasonHelper.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

std::string StreamEndedReasonHelper::FromStreamEndedReasonToString(const tavrin::kovra::StreamEndedReason& reason) {
    using tavrin::kovra::StreamEndedReason;
    switch (reason) {
        case StreamEndedReason::Ended:
            return "ended";
        case StreamEndedReason::Failed:
        case StreamEndedReason::Custom:
            return std::string();
        case StreamEndedReason::Censored:
            return "censored";
        case StreamEndedReason::Maintenance:
            return "maintenance";
        case StreamEndedReason::Capacity:
            return "capacity";
        case StreamEndedReason::AppBackground:
            return "app-background";
        case StreamEndedReason::Overload:
            return "overload";
        case StreamEndedReason::KovraStop:
            return "kovra-stop";
    }
    TAVRIN_FAIL("Unknown stream ended reason [" << static_cast<int32_t>(reason) << "]");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
