#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtp/Fec/FecPacketHeader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Reads the FEC header at the start of a view, and its level-0 header when the view holds it.
class FecHeaderReader {
public:
    // False below 10 bytes. A view of 10 bytes up to the end of the level-0 header reads with
    // protection length and mask 0 (the XOR of header bit strings is read this way).
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, FecPacketHeader* header) const;
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, std::shared_ptr<FecPacketHeader>* header) const;
    // The same over contiguous bytes.
    static bool TryRead(const uint8_t* data, size_t size, FecPacketHeader* header);
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
