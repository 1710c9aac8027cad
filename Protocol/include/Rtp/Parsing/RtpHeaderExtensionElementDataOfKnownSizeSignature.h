#pragma once

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Marks the data classes read as one big-endian integer.
class RtpHeaderExtensionElementDataOfKnownSizeSignature {};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
