/*
 * Checks a received source description packet and keeps it as raw octets with a list of its SSRCs,
 * without making chunk objects. There are two ways in: one gets the view right after the 4-byte
 * header, the other gets it after the first SSRC as well. Both pass a padded packet to the
 * unknown-packet reader, hold the length field against the bytes present, cut the view to the
 * packet's own extent and go on to TryReadChunks. The output packet is set only on success.
 */
#include "Rtcp/Parsing/RtcpSourceDescriptionPacketReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacket.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <algorithm>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpSourceDescriptionPacketReader::RtcpSourceDescriptionPacketReader(
    std::shared_ptr<const RtcpSourceDescriptionChunkReader> chunkReader,
    std::shared_ptr<const RtcpUnknownPacketReader> unknownReader)
    : chunkReader_(std::move(chunkReader)), unknownReader_(std::move(unknownReader)) {}

bool RtcpSourceDescriptionPacketReader::TryRead(const RtcpHeader& header,
                                                const memory::Buffer2View<const uint8_t*>& view,
                                                std::shared_ptr<IRtcpPacket>* packet) const {
    // The chunk loop takes everything up to the end of the extent for chunks, so padding octets
    // would be read as one more chunk or as leftovers.
    if (header.HasPadding()) {
        return unknownReader_->TryRead(header, view, packet);
    }
    // The length field counts the 32-bit words after the first, and the view starts after that
    // word, so a length of 3 means 12 octets here.
    const size_t extent = 4 * static_cast<size_t>(header.length);
    if (extent > view.GetSize()) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " claims [" << header.GetPacketLength()
                             << "] bytes, but only [" << 4 + view.GetSize() << "] remain";
        return false;
    }
    // Without a word after the header there is no first SSRC to read, so this case has to be
    // settled before the read below. The packet gets an empty chunk list and keeps the header as
    // received.
    if (header.length == 0) {
        RtcpSourceDescriptionPacketContent content;
        content.header = header;
        *packet = RtcpCompoundArena::MakeShared<RtcpSourceDescriptionPacket>(std::move(content));
        return true;
    }
    // The extent is at least 4 here. If it is exactly 4, the body is empty and the chunk check
    // refuses it for want of a null octet.
    return TryReadChunks(header, RtcpParsingUtilities::ReadUInt32(view, 0), view.Slice(4, extent - 4), packet);
}

bool RtcpSourceDescriptionPacketReader::TryReadWithHeaderAndSsrc(const RtcpHeader& header,
                                                                 const RtcpSenderSsrc& senderSsrc,
                                                                 const memory::Buffer2View<const uint8_t*>& view,
                                                                 std::shared_ptr<IRtcpPacket>* packet) const {
    if (header.HasPadding()) {
        return unknownReader_->TryReadWithHeaderAndSsrc(header, senderSsrc, view, packet);
    }
    // A length of 0 must not get past this point, since taking the SSRC's 4 octets off below would
    // wrap. A source count of 0 is refused as well, which TryRead does not do.
    if (header.GetPacketTypeSpecificInformation() == 0 || header.length == 0) {
        TAVRIN_DROP_DETAIL()
            << "Encryptable packet method TryReadWithHeaderAndSsrc called on SDES packet with 0 SSRC Chunks.";
        return false;
    }
    // The view starts 8 octets into the packet, so a length of 3 leaves 12 - 4 = 8 octets.
    const size_t body = 4 * static_cast<size_t>(header.length) - 4;
    if (body > view.GetSize()) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " claims [" << header.GetPacketLength()
                             << "] bytes, but only [" << 8 + view.GetSize() << "] remain";
        return false;
    }
    // Bytes after this packet, such as the next one of a compound, are cut off here.
    return TryReadChunks(header, senderSsrc.ssrcIdentifier, view.Slice(0, body), packet);
}

// Chunks are read until the body is used up; the header's source count does not decide where they
// end. In a body of 20 octets whose first chunk takes 8, the next SSRC is read at 8, and a second
// chunk of 8 from 12 on ends exactly at 20.
bool RtcpSourceDescriptionPacketReader::TryReadChunks(const RtcpHeader& header, uint32_t firstSsrc,
                                                      const memory::Buffer2View<const uint8_t*>& body,
                                                      std::shared_ptr<IRtcpPacket>* packet) const {
    // The chunks are checked here and made only when asked for; their SSRCs are kept, listed from the
    // second chunk on.
    std::pmr::vector<rtp::parsing::RtpSsrc> ssrcs(RtcpCompoundArena::CurrentResource());
    uint32_t ssrc = firstSsrc;
    size_t chunks = 0;
    size_t offset = 0;
    while (true) {
        // Tested before each chunk, so 31 chunks that fill the body pass, and a 32nd is refused
        // without being looked at.
        if (chunks == RtcpSourceDescriptionPacket::kMaximumChunks) {
            TAVRIN_DROP_DETAIL() << "More than 31 chunks in " << header;
            return false;
        }
        size_t consumed = 0;
        if (!chunkReader_->TryCheck(rtp::parsing::RtpSsrc(ssrc), body.Slice(offset, body.GetSize() - offset),
                                    &consumed)) {
            TAVRIN_DROP_DETAIL() << "Unable to read chunk";
            return false;
        }
        // The list is begun only at the second chunk, with the first SSRC put in before it. With a
        // single chunk it stays empty, which is how the packet's constructor recognises that case.
        if (chunks == 1) {
            // The source count serves only as a hint for the capacity; two entries are needed from
            // here on, whatever it says.
            ssrcs.reserve(std::max<size_t>(header.GetPacketTypeSpecificInformation(), 2));
            ssrcs.emplace_back(firstSsrc);
        }
        if (chunks != 0) {
            ssrcs.emplace_back(ssrc);
        }
        ++chunks;
        offset += consumed;
        // Only an exact fit ends the loop with success. A checked chunk takes at least 4 octets,
        // so the offset moves on each round.
        if (offset == body.GetSize()) {
            break;
        }
        // The next chunk's SSRC and at least its null word.
        if (body.GetSize() - offset < 8) {
            TAVRIN_DROP_DETAIL() << "[" << body.GetSize() - offset << "] octets left after the chunks of " << header;
            return false;
        }
        // At least 8 octets remain here, so the SSRC can be read and the chunk after it has room
        // for a null word.
        ssrc = RtcpParsingUtilities::ReadUInt32(body, offset);
        offset += 4;
    }
    // Valid as read, so not checked again: at most 31 chunks, each item as long as its length octet
    // says, and the chunks fill the bytes of the length field exactly.
    *packet = RtcpCompoundArena::MakeShared<RtcpSourceDescriptionPacket>(
        header, rtp::parsing::RtpSsrc(firstSsrc), std::move(ssrcs), RtcpParsingUtilities::FragmentOf(body));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
