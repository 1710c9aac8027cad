#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The packet of one frame: the length bytes at the start of the view, sharing its storage.
class ConnectionOrientedFramedPacketReader {
public:
    // False, packet untouched, when the view holds fewer than length bytes.
    bool TryRead(const memory::Buffer2View<const uint8_t*>& view, uint16_t length, memory::Buffer2* packet) const;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
