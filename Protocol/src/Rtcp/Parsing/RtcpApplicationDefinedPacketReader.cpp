/*
 * Turns the bytes of an application-defined packet into a packet object. TryRead takes the sender
 * SSRC off the view and passes the rest to TryReadWithHeaderAndSsrc, which checks the length
 * field, copies the name and then either parses and verifies key-type-value blocks or keeps the
 * data as opaque bytes. Padded packets go to the unknown-packet reader from both entry points. The
 * caller's packet pointer is assigned last, so a failure in this code leaves it as it was.
 */
#include "Rtcp/Parsing/RtcpApplicationDefinedPacketReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValuePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationDefinedPacket.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <cstring>
#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

// Keeps the read packet only when it passes its VerifyValid.
bool Verified(std::shared_ptr<IRtcpPacket> read, std::shared_ptr<IRtcpPacket>* packet) {
    // The result alone decides here, so no error stream is passed; the error text is asked for
    // only once the packet has failed.
    if (!read->VerifyValid(nullptr)) {
        TAVRIN_DROP_DETAIL() << "RtcpApplicationDefinedPacketReader::TryReadWithHeaderAndSsrc failed with error ["
                             << RtcpParsingUtilities::ErrorsOf(*read) << "] when reading packet [" << *read << "].";
        return false;
    }
    *packet = std::move(read);
    return true;
}

}  // namespace

RtcpApplicationDefinedPacketReader::RtcpApplicationDefinedPacketReader(
    std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
    std::shared_ptr<const RtcpUnknownPacketReader> unknownReader,
    std::shared_ptr<const RtcpPacketFactory> packetFactory)
    : senderSsrcReader_(std::move(senderSsrcReader)),
      unknownReader_(std::move(unknownReader)),
      packetFactory_(std::move(packetFactory)) {}

bool RtcpApplicationDefinedPacketReader::TryRead(const RtcpHeader& header,
                                                 const memory::Buffer2View<const uint8_t*>& view,
                                                 std::shared_ptr<IRtcpPacket>* packet) const {
    // Tested before the SSRC is read, because the unknown-packet reader's TryRead expects a view
    // that still starts with the SSRC.
    if (header.HasPadding()) {
        return unknownReader_->TryRead(header, view, packet);
    }
    RtcpSenderSsrc senderSsrc;
    if (!senderSsrcReader_->TryRead(view, &senderSsrc)) {
        TAVRIN_DROP_DETAIL() << "Unable to read sender ssrc";
        return false;
    }
    // Skipping the four SSRC bytes gives the view the other method expects. The subtraction relies
    // on the SSRC read having refused a view of fewer than four bytes.
    return TryReadWithHeaderAndSsrc(header, senderSsrc, view.Slice(4, view.GetSize() - 4), packet);
}

bool RtcpApplicationDefinedPacketReader::TryReadWithHeaderAndSsrc(const RtcpHeader& header,
                                                                  const RtcpSenderSsrc& senderSsrc,
                                                                  const memory::Buffer2View<const uint8_t*>& view,
                                                                  std::shared_ptr<IRtcpPacket>* packet) const {
    // Tested again because callers that already hold the SSRC enter here without passing through
    // TryRead.
    if (header.HasPadding()) {
        return unknownReader_->TryReadWithHeaderAndSsrc(header, senderSsrc, view, packet);
    }
    // The bytes the length field gives the packet after its sender SSRC: the name and the data.
    const size_t body = 4 * static_cast<size_t>(header.length);
    // The length field counts 32-bit words less one, so body, at 4 * length, still includes the
    // SSRC. With length 3 the packet has 16 bytes, body is 12 and the view must hold 8: 4 of name
    // and 4 of data. The test for a length under 2 has to come first, since body - 4 would wrap
    // around at length 0.
    if (header.length < 2 || body - 4 > view.GetSize()) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " claims [" << header.GetPacketLength()
                             << "] bytes, [12] at least, and [" << 8 + view.GetSize() << "] remain";
        return false;
    }
    RtcpApplicationDefinedPacketHeader applicationHeader;
    applicationHeader.rtcpHeader = header;
    applicationHeader.senderSsrc = senderSsrc;
    // The name in place when it lies in the view's first fragment, as in a datagram as received.
    if (const uint8_t* const name = view.GetStartBytes(4)) {
        std::memcpy(applicationHeader.name.data(), name, 4);
    } else {
        memory::Buffer2ViewAccessor::ReadBytes(view, applicationHeader.name.data(), 0, 4);
    }
    // Cut at the packet's own end, as the view may run on into the next packet of the compound.
    // Length 2 gives body 8 and so empty data.
    const memory::Buffer2View<const uint8_t*> data = view.Slice(4, body - 8);
    const bool keyTypeValue =
        RtcpParsingUtilities::NamesMatch(applicationHeader.name, RtcpTavrinKeyTypeValuePacket::kName) &&
        header.GetPacketTypeSpecificInformation() == RtcpTavrinKeyTypeValuePacket::kSubtype;
    std::shared_ptr<const RtcpTavrinKeyTypeValueData> blocks;
    // A payload that claims this format but cannot be parsed fails the read; it does not fall back
    // to opaque bytes.
    if (keyTypeValue && !keyTypeValueDataReader_.TryRead(applicationHeader, data, &blocks)) {
        TAVRIN_DROP_DETAIL() << "Unable to read application dependent data.  See header: " << applicationHeader;
        return false;
    }
    if (!keyTypeValue) {
        // Another application's packet keeps its data, made in place, and is valid as read: the length
        // field gives the fixed part and the data.
        *packet = packetFactory_->CreateRtcpApplicationDefinedPacket(applicationHeader, data, nullptr);
        return true;
    }
    // The key-type-value packet keeps its blocks.
    return Verified(packetFactory_->CreateRtcpApplicationDefinedPacket(
                        applicationHeader, memory::Buffer2View<const uint8_t*>(), std::move(blocks)),
                    packet);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
