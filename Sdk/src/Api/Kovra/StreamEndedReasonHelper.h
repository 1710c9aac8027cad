#pragma once

#include "Sdk/Kovra/StreamEndedReason.h"

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Stream-ended reasons as the backend spells them.
class StreamEndedReasonHelper {
public:
    // The reason's word; empty for Failed and Custom. Throws TavrinException for a value outside the enumeration.
    static std::string FromStreamEndedReasonToString(const tavrin::kovra::StreamEndedReason& reason);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
