#pragma once

#include "Protocol/Sdp/SdpMediaSsrc.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// Random SSRCs for the sections this system generates, from the cryptographic generator. Safe on
// any thread.
class SsrcGenerator {
public:
    // Throws TavrinException when the generator fails.
    SdpMediaSsrc Generate() const;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
