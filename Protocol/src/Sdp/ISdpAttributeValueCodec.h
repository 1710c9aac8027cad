#pragma once

#include "Protocol/Sdp/ISdpAttributeValueReader.h"
#include "Protocol/Sdp/ISdpAttributeValueWriter.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The reader and the writer of one attribute's value text, as one object.
class ISdpAttributeValueCodec : public ISdpAttributeValueReader, public ISdpAttributeValueWriter {};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
