#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Stun/Parsing/StunAttributeHeader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Reads the type and length of the attribute at the start of a view; stateless and shared.
class StunAttributeHeaderReader {
public:
    // False, silently and with *header untouched, when fewer than 4 bytes are left. A header that
    // *header alone holds is overwritten in place, so that reading a message's attributes in turn
    // allocates one.
    bool TryRead(const memory::Buffer2View<const uint8_t*>& bytes, std::shared_ptr<StunAttributeHeader>* header) const;
    // The same into a header the caller holds.
    bool TryRead(const memory::Buffer2View<const uint8_t*>& bytes, StunAttributeHeader* header) const;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
