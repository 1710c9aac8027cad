#pragma once

#include "Rtcp/Parsing/IRtcpPacketReader.h"
#include "Rtcp/Parsing/RtcpReportPacketReportBlockReader.h"
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads a sender report (payload type 200). False, the packet untouched, when the
// length field reaches past the bytes present or leaves no room for the sender info and the counted blocks.
class RtcpSenderReportPacketReader final : public IRtcpPacketReader {
public:
    RtcpSenderReportPacketReader(std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
                                 std::shared_ptr<const RtcpReportPacketReportBlockReader> reportBlockReader);

    bool TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<IRtcpPacket>* packet) const override;
    bool TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                  const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IRtcpPacket>* packet) const override;

private:
    const std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader_;
    const std::shared_ptr<const RtcpReportPacketReportBlockReader> reportBlockReader_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
