#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Stun/Parsing/StunHeader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// Reads and checks the 20-byte header at the start of a view; stateless and shared.
class StunHeaderReader {
public:
    // False, *header untouched, with fewer than 20 bytes or a type whose method is not known (the
    // latter reported). Otherwise *header receives the header, and the result is whether its magic
    // cookie is right and its length a multiple of 4. The length is not compared with the bytes.
    bool TryRead(const memory::Buffer2View<const uint8_t*>& bytes, std::shared_ptr<StunHeader>* header) const;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
