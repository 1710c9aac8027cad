#pragma once

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Marks the data classes kept as bytes.
class RtpHeaderExtensionElementDataOfUnknownSizeSignature {};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
