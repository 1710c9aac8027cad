#pragma once

#include "Protocol/Rtp/Parsing/RtpHeaderExtensionMap.h"
#include "Protocol/Sdp/HeaderExtensionElementDataType.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Takes elements out of a header-extension block on its bytes, with the result of reading the block
// (RtpHeaderExtensionReader), removing the first element of each kind (RtpHeaderExtensionBuilder)
// and writing what is left (RtpHeaderExtensionWriter): the other elements keep their bytes, the
// padding before them and their order; the padding before a removed element goes with it, as does
// padding at the end of the area; what follows an end mark (a one-byte id 15) stays; the length
// is fitted to what is left, rounded up to words with zeros. A block left without bytes goes.
class RtpHeaderExtensionElementRemover {
public:
    // Kinds the map does not bind remove nothing.
    RtpHeaderExtensionElementRemover(const RtpHeaderExtensionMap& map,
                                     const std::vector<sdp::HeaderExtensionElementDataType>& removed);

    // Whether any bound kind is removed.
    bool RemovesAny() const { return removesAny_; }

    // The block at `block`, of at most `size` bytes (the words it declares must fit), written to `out`
    // (room for `size` bytes) without the elements; *length is 0 when the block goes. False when the
    // reader refuses the block: it does not fit, or an element runs past its area.
    bool TryRemove(const uint8_t* block, size_t size, uint8_t* out, size_t* length) const;

private:
    // Elements to remove under each id.
    std::array<uint8_t, 256> removedCounts_{};
    bool removesAny_ = false;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
