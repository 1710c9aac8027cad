#pragma once

#include "Sdk/Kovra/StreamEndedReason.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// What an end reason says about the stream's origin.
class SubscriberStreamEndedReasonHelper {
public:
    // Whether the origin is likely gone for good, so that retrying the subscription is pointless. Throws
    // TavrinException for a value outside the enumeration.
    static bool HasOriginLikelyEndedForGood(const tavrin::kovra::StreamEndedReason& reason);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
