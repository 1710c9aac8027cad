#include "Rtcp/Parsing/RtcpDecryptedCompoundMessageReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpPacketReaderFactory.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

system::InputDropCounter malformedCompoundDrops("rtcp-malformed-compound");

using View = memory::Buffer2View<const uint8_t*>;

// The storage the objects of a compound take: a fixed share (the message and its list) and a share per
// byte of the packets, about ten bytes of objects in real compounds (reports, descriptions, feedback)
// with room to spare; what goes beyond it takes further blocks.
constexpr size_t kArenaFixedCapacity = 512;
constexpr size_t kArenaCapacityPerByte = 16;

size_t ArenaCapacityFor(size_t size) {
    return kArenaFixedCapacity + kArenaCapacityPerByte * size;
}

View Advance(const View& view, size_t count) {
    return view.Slice(count, view.GetSize() - count);
}

}  // namespace

RtcpDecryptedCompoundMessageReader::RtcpDecryptedCompoundMessageReader(
    std::shared_ptr<const RtcpHeaderReader> headerReader, std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
    std::shared_ptr<const RtcpPacketReaderFactory> packetReader, std::shared_ptr<const RtcpIndexReader> indexReader,
    std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : headerReader_(std::move(headerReader)),
      senderSsrcReader_(std::move(senderSsrcReader)),
      packetReader_(std::move(packetReader)),
      indexReader_(std::move(indexReader)),
      bufferFactory_(std::move(bufferFactory)) {}

bool RtcpDecryptedCompoundMessageReader::TryBuildMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                         uint32_t footerSize,
                                                         std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const {
    const memory::Buffer2 shared = buffer->AsBuffer2(bufferFactory_, true);
    return TryBuildMessage(View(shared), footerSize, message);
}

void RtcpDecryptedCompoundMessageReader::WarnVersion(const RtcpHeader& header) {
    TAVRIN_DROP_DETAIL() << "RTCP version [" << static_cast<uint32_t>(header.GetVersion()) << "] of " << header
                         << " is not 2";
}

bool RtcpDecryptedCompoundMessageReader::TryBuildMessage(const View& view, uint32_t footerSize,
                                                         std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const {
    RtcpHeader header;
    RtcpSenderSsrc senderSsrc;
    View rest;
    if (const uint8_t* const bytes = view.GetStartBytes(RtcpHeader::kLength + 4)) {
        // Both words in place, as a datagram is received.
        header = RtcpHeaderReader::FromWord(RtcpParsingUtilities::GetUInt32(bytes));
        senderSsrc.ssrcIdentifier = RtcpParsingUtilities::GetUInt32(bytes + RtcpHeader::kLength);
        rest = Advance(view, RtcpHeader::kLength + 4);
    } else {
        if (!headerReader_->TryRead(view, &header)) {
            TAVRIN_DROP_INPUT(malformedCompoundDrops) << "Unable to read header";
            return false;
        }
        rest = Advance(view, RtcpHeader::kLength);
        if (!senderSsrcReader_->TryRead(rest, &senderSsrc)) {
            TAVRIN_DROP_INPUT(malformedCompoundDrops) << "Unable to read ssrc";
            return false;
        }
        rest = Advance(rest, 4);
    }
    if (footerSize != 0) {
        if (footerSize != 4) {
            TAVRIN_DROP_INPUT(malformedCompoundDrops)
                << "The size of the footer [" << footerSize
                << "], needs to be 0 or equal to the size of the Rtcp Index [" << 4 << "].";
            return false;
        }
        if (rest.GetSize() < 4) {
            TAVRIN_DROP_INPUT(malformedCompoundDrops)
                << "The remaining unparsed buffer size [" << rest.GetSize()
                << "], needs to be greater than or equal to the size of the Rtcp Index [" << 4 << "].";
            return false;
        }
        std::shared_ptr<RtcpIndex> index;
        if (!indexReader_->TryRead(rest.Slice(rest.GetSize() - 4, 4), &index)) {
            TAVRIN_DROP_INPUT(malformedCompoundDrops) << "Unable to read index";
            return false;
        }
        rest = rest.Slice(0, rest.GetSize() - 4);
    }
    return TryBuildMessage(header, senderSsrc, rest, message);
}

bool RtcpDecryptedCompoundMessageReader::TryBuildMessage(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                                         const View& view,
                                                         std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const {
    // Everything read goes into one block of storage; the objects hold it for as long as they live.
    const RtcpCompoundArena::Scope arena(ArenaCapacityFor(view.GetSize()));
    std::shared_ptr<IRtcpPacket> first;
    if (!IsVersionValid(header) || !packetReader_->TryReadWithHeaderAndSsrc(header, senderSsrc, view, &first)) {
        TAVRIN_DROP_INPUT(malformedCompoundDrops)
            << "Unable to read packet with header [" << header << "] and ssrc [" << senderSsrc << "]";
        return false;
    }
    const size_t firstSize = header.GetPacketLength();
    auto read = RtcpCompoundArena::MakeShared<RtcpDecryptedCompoundMessage>(std::move(first), senderSsrc,
                                                                            RtcpCompoundArena::CurrentResource());
    // The packets after the first, by their offset in the view; a compound in one fragment (a
    // datagram as received) has its headers, and the first words of the packets that are read as a
    // sender SSRC, read in place.
    constexpr size_t kHeaderAndSsrcLength = RtcpHeader::kLength + 4;
    const size_t total = view.GetSize();
    const uint8_t* const bytes = view.GetStartBytes(total);
    size_t offset = firstSize - 8;
    while (offset < total) {
        const size_t left = total - offset;
        RtcpHeader next;
        if (bytes != nullptr && left >= RtcpHeader::kLength) {
            next = RtcpHeaderReader::FromWord(RtcpParsingUtilities::GetUInt32(bytes + offset));
        } else if (!headerReader_->TryRead(view.Slice(offset, left), &next)) {
            TAVRIN_DROP_INPUT(malformedCompoundDrops) << "Unable to read header";
            return false;
        }
        std::shared_ptr<IRtcpPacket> packet;
        bool packetRead = false;
        if (IsVersionValid(next)) {
            if (bytes != nullptr && left >= kHeaderAndSsrcLength &&
                RtcpPacketReaderFactory::ReadsFirstWordAsSenderSsrc(next)) {
                RtcpSenderSsrc ssrc;
                ssrc.ssrcIdentifier = RtcpParsingUtilities::GetUInt32(bytes + offset + RtcpHeader::kLength);
                packetRead = packetReader_->TryReadWithHeaderAndSsrc(
                    next, ssrc, view.Slice(offset + kHeaderAndSsrcLength, left - kHeaderAndSsrcLength), &packet);
            } else {
                packetRead = packetReader_->TryRead(
                    next, view.Slice(offset + RtcpHeader::kLength, left - RtcpHeader::kLength), &packet);
            }
        }
        if (!packetRead) {
            TAVRIN_DROP_INPUT(malformedCompoundDrops) << "Unable to read packet";
            return false;
        }
        // Never past the end: every reader checks the length field against what is left, and reads a
        // packet of the size it gives.
        const size_t size = next.GetPacketLength();
        read->AddPacket(std::move(packet), size);
        offset += size;
    }
    *message = std::move(read);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
