#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpIndex.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes the index word big-endian at offset; returns 4, or 0 when the view is too short.
class RtcpIndexWriter {
public:
    size_t AddToBuffer(const RtcpIndex& index, const memory::Buffer2View<uint8_t*>& view, size_t offset) const;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
