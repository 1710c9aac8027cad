#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpReportPacketReportBlock.h"

#include <cstddef>
#include <memory>
#include <memory_resource>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

class RtcpReportPacketReportBlockWriter {
public:
    // Writes the blocks in order from offset; returns 24 per block. The caller has checked the room.
    size_t AddToBuffer(const std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>& blocks,
                       const memory::Buffer2View<uint8_t*>& view, size_t offset) const;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
