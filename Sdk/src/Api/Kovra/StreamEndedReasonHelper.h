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
    // Never fails: tested case-insensitively against the known words, prefixes and suffixes in a fixed order;
    // an empty text is Ended and any other unknown text Custom.
    static tavrin::kovra::StreamEndedReason FromStringToStreamEndedReason(const std::string& reason);
    // The reason's word; empty for Failed and Custom. Throws TavrinException for a value outside the enumeration.
    static std::string FromStreamEndedReasonToString(const tavrin::kovra::StreamEndedReason& reason);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
