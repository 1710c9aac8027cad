/*
 * Parses a goodbye packet from the bytes after its header. Both entry points hand padded packets
 * to the unknown-packet reader, then cut the view to what the length field claims and share one
 * body parser; they differ in whether the first source was already read as the sender SSRC. The
 * body parser takes the sources, then an optional reason with its padding, and compares the
 * resulting size with the length field. It assigns the packet only once its checks have passed.
 */
#include "Rtcp/Parsing/RtcpGoodbyePacketReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <algorithm>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpGoodbyePacketReader::TryRead(const RtcpHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                                      std::shared_ptr<IRtcpPacket>* packet) const {
    if (header.HasPadding()) {
        return unknownReader_->TryRead(header, view, packet);
    }
    // The length field counts the words after the header, which is where view starts: a length of
    // 3 claims 12 bytes.
    const size_t extent = 4 * static_cast<size_t>(header.length);
    if (extent > view.GetSize()) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " claims [" << header.GetPacketLength()
                             << "] bytes, but only [" << 4 + view.GetSize() << "] remain";
        return false;
    }
    // Cutting the view here keeps bytes that follow this packet from being taken for a reason.
    return TryReadBody(header, nullptr, view.Slice(0, extent), packet);
}

bool RtcpGoodbyePacketReader::TryReadWithHeaderAndSsrc(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                                       const memory::Buffer2View<const uint8_t*>& view,
                                                       std::shared_ptr<IRtcpPacket>* packet) const {
    if (header.HasPadding()) {
        return unknownReader_->TryReadWithHeaderAndSsrc(header, senderSsrc, view, packet);
    }
    // Both zeros must be refused before the subtractions that follow: the body size takes 4 from 4
    // * length, and TryReadBody takes 1 from the source count. Either would wrap around to a huge
    // value.
    if (header.GetPacketTypeSpecificInformation() == 0 || header.length == 0) {
        TAVRIN_DROP_DETAIL()
            << "Encryptable packet method TryReadWithHeaderAndSsrc called on Goodbye packet with 0 SSRCs.";
        return false;
    }
    // The sender SSRC is one of the counted words but is no longer in the view, so a length of 1
    // leaves an empty body.
    const size_t body = 4 * static_cast<size_t>(header.length) - 4;
    if (body > view.GetSize()) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " claims [" << header.GetPacketLength()
                             << "] bytes, but only [" << 8 + view.GetSize() << "] remain";
        return false;
    }
    const rtp::parsing::RtpSsrc first(senderSsrc.ssrcIdentifier);
    return TryReadBody(header, &first, view.Slice(0, body), packet);
}

bool RtcpGoodbyePacketReader::TryReadBody(const RtcpHeader& header, const rtp::parsing::RtpSsrc* firstSsrc,
                                          const memory::Buffer2View<const uint8_t*>& body,
                                          std::shared_ptr<IRtcpPacket>* packet) const {
    const size_t count = header.GetPacketTypeSpecificInformation();
    const size_t toRead = count - (firstSsrc != nullptr ? 1 : 0);
    // This one test covers the source reads below, both the lone one at offset 0 and those in the
    // loop.
    if (4 * toRead > body.GetSize()) {
        TAVRIN_DROP_DETAIL() << "The length field of " << header << " leaves no room for " << count << " SSRCs";
        return false;
    }
    // The source of a packet of one, the usual one, is kept without a list.
    rtp::parsing::RtpSsrc single;
    if (count == 1) {
        single = firstSsrc != nullptr ? *firstSsrc : rtp::parsing::RtpSsrc(RtcpParsingUtilities::ReadUInt32(body, 0));
        // The body ends with its lone source in two cases: it has 4 bytes and the source was read
        // from them, or it has none because the source came in as firstSsrc.
        if (body.GetSize() == 4 * toRead) {
            // No reason: valid as read, the length field being 1 for the header and the source.
            *packet = RtcpCompoundArena::MakeShared<RtcpGoodbyePacket>(header, single);
            return true;
        }
    }
    RtcpGoodbyePacketContent content(RtcpCompoundArena::CurrentResource());
    content.header = header;
    // A lone source stays out of the list, so that the constructor taking single finds the list
    // empty and counts that source. A count of 0 passes through here with nothing to read.
    if (count != 1) {
        content.ssrcs.reserve(count);
        if (firstSsrc != nullptr) {
            content.ssrcs.push_back(*firstSsrc);
        }
        for (size_t index = 0; index < toRead; ++index) {
            content.ssrcs.emplace_back(RtcpParsingUtilities::ReadUInt32(body, 4 * index));
        }
    }
    size_t position = 4 * toRead;
    // Bytes left after the sources start a reason, whose first octet gives its length.
    if (position < body.GetSize()) {
        memory::Buffer2ViewAccessor::ReadBytes(body, &content.reasonLength, position, 1);
        ++position;
        // position is at most the body size even after the increment, so the subtraction cannot
        // wrap. The test has to come before the read, which trusts reasonLength.
        if (content.reasonLength > body.GetSize() - position) {
            TAVRIN_DROP_DETAIL() << "The reason of [" << static_cast<uint32_t>(content.reasonLength)
                                 << "] octets runs past the end of " << header;
            return false;
        }
        content.reason.resize(content.reasonLength);
        memory::Buffer2ViewAccessor::ReadBytes(body, content.reason.data(), position, content.reasonLength);
        position += content.reasonLength;
        // Padding up to the next 32-bit boundary must be zero; words beyond it fail the length rule.
        uint8_t padding[3] = {};
        // The body starts on a word boundary of the packet, so position alone gives the padding:
        // one source read here and a 5-byte reason end at 4 + 1 + 5 = 10, leaving 2 octets. There
        // are never more than 3, the size of the array.
        const size_t paddingSize = std::min((4 - position % 4) % 4, body.GetSize() - position);
        memory::Buffer2ViewAccessor::ReadBytes(body, padding, position, paddingSize);
        for (size_t index = 0; index < paddingSize; ++index) {
            if (padding[index] != 0) {
                TAVRIN_DROP_DETAIL() << "The padding after the reason of " << header << " is not zero";
                return false;
            }
        }
    }
    auto read = count == 1 ? RtcpCompoundArena::MakeShared<RtcpGoodbyePacket>(std::move(content), single)
                           : RtcpCompoundArena::MakeShared<RtcpGoodbyePacket>(std::move(content));
    // Of its rules only the length field's can fail as read: at most 31 sources, and a reason as long
    // as its octet says.
    if (!RtcpParsingUtilities::LengthFieldMatches(header.length, read->GetSize())) {
        // Words left unread after the padding show up here. One source and a 5-byte reason make 16
        // bytes and call for a length field of 3, so a field of 4 is refused.
        TAVRIN_DROP_DETAIL() << "RtcpGoodbyePacketReader::TryRead failed with error ["
                             << RtcpParsingUtilities::ErrorsOf(*read) << "] when reading packet [" << *read << "].";
        return false;
    }
    *packet = std::move(read);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
