#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/RtcpReportPacketReportBlock.h"

#include <memory>
#include <memory_resource>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

class RtcpReportPacketReportBlockReader {
public:
    // Appends count blocks read from the start of the view; false when fewer than 24 bytes remain
    // for one of them (the blocks read before stay appended).
    bool TryRead(uint8_t count, const memory::Buffer2View<const uint8_t*>& view,
                 std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>>* blocks) const;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
