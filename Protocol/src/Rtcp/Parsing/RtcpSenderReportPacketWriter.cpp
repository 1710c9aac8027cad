/*
 * Serializes a sender report into a buffer at a given offset. Type, validity and room are checked
 * before the first byte is written, so a refused packet leaves the buffer as it was and yields 0.
 * After that come the fixed part, the report blocks and the extension, each placed behind the
 * bytes written so far.
 */
#include "Rtcp/Parsing/RtcpSenderReportPacketWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpSenderReportPacketWriter::RtcpSenderReportPacketWriter(
    std::shared_ptr<const RtcpReportPacketReportBlockWriter> reportBlockWriter)
    : reportBlockWriter_(std::move(reportBlockWriter)) {}

size_t RtcpSenderReportPacketWriter::AddToBuffer(const IRtcpPacket& packet, const memory::Buffer2View<uint8_t*>& view,
                                                 size_t offset) const {
    const auto* report = dynamic_cast<const RtcpSenderReportPacket*>(&packet);
    if (report == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "dynamic_pointer_cast<RtcpSenderReportPacket> failed.");
        return 0;
    }
    // The first check passes no stream; the error text is put together by a second call only when
    // the packet is refused.
    if (!report->VerifyValid(nullptr)) {
        std::ostringstream errors;
        report->VerifyValid(&errors);
        TAVRIN_DEBUG_ASSERT(false, "RtcpSenderReportPacketWriter::AddToBuffer failed with error ["
                                       << errors.str() << "] when writing packet [" << *report << "].");
        return 0;
    }
    const size_t size = report->GetSize();
    // The offset is tested first because the unsigned subtraction would wrap if it lay past the
    // end. Comparing the room left also avoids an overflow in offset + size.
    if (offset > view.GetSize() || view.GetSize() - offset < size) {
        TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize() << "] cannot hold a packet of [" << size
                                                   << "] bytes at offset [" << offset << "]");
        return 0;
    }
    const RtcpHeader header = report->GetRtcpHeader();
    // 4 bytes of header, 4 of sender SSRC and 20 of sender info.
    uint8_t fixed[28];
    fixed[0] = header.firstByte;
    fixed[1] = static_cast<uint8_t>(header.payloadType);
    RtcpParsingUtilities::PutUInt16(fixed + 2, header.length);
    RtcpParsingUtilities::PutUInt32(fixed + 4, report->GetSenderSsrc().ssrcIdentifier);
    const SenderInfo& info = report->GetSenderInfo();
    // The 64-bit timestamp goes out high half first: 0x0000000200000003 is written as the words 2
    // and 3.
    RtcpParsingUtilities::PutUInt32(fixed + 8, static_cast<uint32_t>(info.ntpTimestamp >> 32));
    RtcpParsingUtilities::PutUInt32(fixed + 12, static_cast<uint32_t>(info.ntpTimestamp));
    RtcpParsingUtilities::PutUInt32(fixed + 16, info.rtpTimestamp);
    RtcpParsingUtilities::PutUInt32(fixed + 20, info.sendersPacketCount);
    RtcpParsingUtilities::PutUInt32(fixed + 24, info.sendersOctetCount);
    memory::Buffer2ViewAccessor::WriteBytes(view, offset, fixed, sizeof(fixed));
    size_t written = sizeof(fixed);
    // The block writer does no room check of its own; the size tested above already includes the
    // blocks and the extension.
    written += reportBlockWriter_->AddToBuffer(report->GetReportBlocks(), view, offset + written);
    const memory::Buffer2& extension = report->GetExtension();
    if (extension.GetTotalSize() != 0) {
        memory::Buffer2ViewAccessor::WriteBytes(view, offset + written, memory::Buffer2View<const uint8_t*>(extension));
        written += extension.GetTotalSize();
    }
    // Equals the size checked above: 28 bytes, 24 for each block, and the extension.
    return written;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
