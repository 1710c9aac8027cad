#pragma once

#include "Protocol/Sdp/ISdpLineValueReader.h"
#include "Protocol/Sdp/ISdpLineValueWriter.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The reader and the writer of one line kind's text, as one object.
class ISdpLineValueCodec : public ISdpLineValueReader, public ISdpLineValueWriter {};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
