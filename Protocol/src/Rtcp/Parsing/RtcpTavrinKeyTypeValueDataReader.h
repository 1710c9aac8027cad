#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpApplicationDefinedPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValueData.h"
#include "Rtcp/Parsing/RtcpTavrinValueReaderFactory.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads the payload of a TVRN APP packet, accepted whole or refused whole: every block must lie within
// the payload, its key be 1 byte or more and its value readable; what follows the last block must be 0
// to 3 zero bytes.
class RtcpTavrinKeyTypeValueDataReader {
public:
    explicit RtcpTavrinKeyTypeValueDataReader(std::shared_ptr<const RtcpTavrinValueReaderFactory> valueReaderFactory)
        : valueReaderFactory_(std::move(valueReaderFactory)) {}

    // view: exactly the packet's bytes after the name.
    bool TryRead(const RtcpApplicationDefinedPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const RtcpTavrinKeyTypeValueData>* data) const;
    bool TryReadAllBlocks(const memory::Buffer2View<const uint8_t*>& view,
                          std::vector<RtcpTavrinKeyTypeValuePacketBlock>* blocks) const;
    // The block at the start of view, which holds at least 5 bytes; appended to blocks.
    bool TryReadBlock(const memory::Buffer2View<const uint8_t*>& view,
                      std::vector<RtcpTavrinKeyTypeValuePacketBlock>* blocks) const;

private:
    const std::shared_ptr<const RtcpTavrinValueReaderFactory> valueReaderFactory_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
