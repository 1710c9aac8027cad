/*
 * Cuts one packet from a view that already starts behind the length field.
 */
#include "Rtp/Parsing/ConnectionOrientedFramedPacketReader.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

bool ConnectionOrientedFramedPacketReader::TryRead(const memory::Buffer2View<const uint8_t*>& view, uint16_t length,
                                                   memory::Buffer2* packet) const {
    // A length of 0 passes even on an empty view and gives a default Buffer2, with no slice taken.
    if (view.GetSize() < length) {
        return false;
    }
    *packet = length == 0 ? memory::Buffer2() : memory::Buffer2(view.Slice(0, length));
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
