#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Parsing/RtpHeader.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Reads the 12-byte fixed header. Any version is read; the message reader refuses all but 2.
class RtpHeaderReader {
public:
    // False, untouched, for fewer than 12 bytes.
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, RtpHeader* header) const;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
