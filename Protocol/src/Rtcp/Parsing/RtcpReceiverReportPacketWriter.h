#pragma once

#include "Rtcp/Parsing/IRtcpPacketWriter.h"
#include "Rtcp/Parsing/RtcpReportPacketReportBlockWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Writes a receiver report that passes VerifyValid, header as the packet holds it.
class RtcpReceiverReportPacketWriter final : public IRtcpPacketWriter {
public:
    explicit RtcpReceiverReportPacketWriter(std::shared_ptr<const RtcpReportPacketReportBlockWriter> reportBlockWriter);

    size_t AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                       size_t offset) const override;

private:
    const std::shared_ptr<const RtcpReportPacketReportBlockWriter> reportBlockWriter_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
