#include "Rtcp/Parsing/RtcpReceiverReportPacketReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpReceiverReportPacketReader::RtcpReceiverReportPacketReader(
    std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
    std::shared_ptr<const RtcpReportPacketReportBlockReader> reportBlockReader)
    : senderSsrcReader_(std::move(senderSsrcReader)), reportBlockReader_(std::move(reportBlockReader)) {}

bool RtcpReceiverReportPacketReader::TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                                             std::shared_ptr<IRtcpPacket>* packet) const {
    RtcpSenderSsrc senderSsrc;
    if (!senderSsrcReader_->TryRead(view, &senderSsrc)) {
        TAVRIN_DROP_DETAIL() << "Unable to read sender ssrc";
        return false;
    }
    return TryReadWithHeaderAndSsrc(header, senderSsrc, view.Slice(4, view.GetSize() - 4), packet);
}

bool RtcpReceiverReportPacketReader::TryReadWithHeaderAndSsrc(const RtcpHeader& header,
                                                              const RtcpSenderSsrc& senderSsrc,
                                                              const memory::Buffer2View<const uint8_t*>& view,
                                                              std::shared_ptr<IRtcpPacket>* packet) const {
    // The bytes the length field gives the packet after its sender SSRC.
    const size_t packetLength = 4 * static_cast<size_t>(header.length);
    if (header.length == 0 || packetLength - 4 > view.GetSize()) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " claims [" << header.GetPacketLength()
                             << "] bytes, but only [" << 8 + view.GetSize() << "] remain";
        return false;
    }
    const size_t count = header.GetPacketTypeSpecificInformation();
    const size_t body = 0 + RtcpReportPacketReportBlock::kLength * count;
    if (body > packetLength - 4) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " leaves [" << packetLength - 4
                             << "] bytes after the sender ssrc, but [" << body << "] are needed for " << count
                             << " report blocks";
        return false;
    }
    // The blocks lie within the packet's bytes (checked above), so they are read from the view as it is.
    const size_t own = packetLength - 4;
    std::pmr::vector<std::shared_ptr<RtcpReportPacketReportBlock>> blocks(RtcpCompoundArena::CurrentResource());
    if (count != 0 && !reportBlockReader_->TryRead(static_cast<uint8_t>(count), view, &blocks)) {
        TAVRIN_DROP_DETAIL() << "Unable to read report block";
        return false;
    }
    const memory::Buffer2View<const uint8_t*> extension =
        body < own ? view.Slice(body, own - body) : memory::Buffer2View<const uint8_t*>();
    // Valid as read, so not checked again: at most 31 blocks (a 5-bit count), and the blocks and the
    // extension fill the bytes of the length field exactly.
    *packet = RtcpCompoundArena::MakeShared<RtcpReceiverReportPacket>(header, senderSsrc, std::move(blocks), extension);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
