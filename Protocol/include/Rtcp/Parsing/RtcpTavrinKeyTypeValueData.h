#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValuePacketBlock.h"

#include <cstddef>
#include <sstream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The payload of a TVRN APP packet: blocks back to back, then 0 to 3 zero bytes to a 32-bit boundary.
// Only read from the wire, never composed here.
class RtcpTavrinKeyTypeValueData final : public system::IPrintable {
public:
    static constexpr size_t kMaximumNumberOfBlocks = 65533;

    RtcpTavrinKeyTypeValueData(size_t maximumNumberOfBlocks, std::vector<RtcpTavrinKeyTypeValuePacketBlock> blocks)
        : maximumNumberOfBlocks_(maximumNumberOfBlocks), blocks_(std::move(blocks)) {}

    void Print(std::ostream* stream) const override;
    // The blocks' bytes rounded up to a multiple of 4: the payload with its padding.
    size_t GetSize() const;
    // No more blocks than the limit, each block valid.
    bool VerifyValid(std::ostringstream* errors) const;
    const std::vector<RtcpTavrinKeyTypeValuePacketBlock>& GetBlocks() const { return blocks_; }

private:
    const size_t maximumNumberOfBlocks_;
    const std::vector<RtcpTavrinKeyTypeValuePacketBlock> blocks_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
