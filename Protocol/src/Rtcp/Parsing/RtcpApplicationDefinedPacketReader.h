#pragma once

#include "Rtcp/Parsing/IRtcpPacketReader.h"
#include "Rtcp/Parsing/RtcpPacketFactory.h"
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"
#include "Rtcp/Parsing/RtcpTavrinKeyTypeValueDataReader.h"
#include "Rtcp/Parsing/RtcpUnknownPacketReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads an application-defined packet (payload type 204): the name and the data to the end of
// the length field's extent; "TVRN" with subtype 0 into its key-type-value blocks, every other name or
// subtype as opaque bytes (with a throttled warning). False, the packet untouched, when the length
// leaves no room for the name, the extent reaches past the bytes present, or a TVRN payload is
// refused. A packet with the padding flag is kept whole by the unknown-packet reader.
class RtcpApplicationDefinedPacketReader final : public IRtcpPacketReader {
public:
    RtcpApplicationDefinedPacketReader(std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
                                       std::shared_ptr<const RtcpUnknownPacketReader> unknownReader,
                                       std::shared_ptr<const RtcpPacketFactory> packetFactory);

    bool TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<IRtcpPacket>* packet) const override;
    bool TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                  const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IRtcpPacket>* packet) const override;

private:
    const std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader_;
    const std::shared_ptr<const RtcpUnknownPacketReader> unknownReader_;
    const std::shared_ptr<const RtcpPacketFactory> packetFactory_;
    const RtcpTavrinKeyTypeValueDataReader keyTypeValueDataReader_{std::make_shared<RtcpTavrinValueReaderFactory>()};
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
