#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// A flag attribute: the presence of the line is the whole information.
class ISdpGenericEmptyAttributeValue : public ISdpAttributeValue {};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
