#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Rtp/Parsing/RtpAuthenticationTag.h"
#include "Protocol/Rtp/Parsing/RtpContributingSources.h"
#include "Protocol/Rtp/Parsing/RtpHeader.h"
#include "Protocol/Rtp/Parsing/RtpHeaderExtension.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// One RTP or SRTP packet, every part held inline; the byte ranges share the received storage:
//
//   | header | CSRCs | extension block | payload | padding |                      plain RTP
//   | header | CSRCs | extension block | encrypted payload (padding inside) | MKI | tag |   SRTP
//
// A plain packet's padding (RFC 3550 section 5.1, the last byte counting itself) is taken out of
// the payload when read; an SRTP packet's stays encrypted until TryRemovePadding.
struct RtpMessage {
    uint8_t payloadType = 0;
    RtpHeader header;
    RtpContributingSources contributingSources;
    std::optional<RtpHeaderExtension> headerExtension;
    memory::Buffer2 mki;
    std::optional<RtpAuthenticationTag> authenticationTag;
    std::optional<memory::Buffer2> originalBuffer;
    memory::Buffer2 encryptedPayload;
    memory::Buffer2 payload;
    memory::Buffer2 padding;

    // Fixed header and CSRCs.
    size_t GetHeaderLength() const { return RtpHeader::kLength + contributingSources.GetLength(); }
    size_t GetExtensionLength() const { return headerExtension ? headerExtension->GetBlockLength() : 0; }
    size_t GetFooterLength() const {
        return mki.GetTotalSize() + (authenticationTag ? authenticationTag->tag.GetTotalSize() : 0);
    }
    bool IsEncrypted() const { return encryptedPayload.GetTotalSize() != 0 || authenticationTag.has_value(); }

    // A shallow copy of the datagram as received; false, untouched, for a message built otherwise.
    bool TryGetOriginalBuffer(memory::Buffer2* out) const;

    // Cuts the padding off a decrypted payload when the header says there is some. False, untouched,
    // when the count byte is 0 or claims more than the payload.
    bool TryRemovePadding(memory::Buffer2* decryptedPayload) const;
};

std::ostream& operator<<(std::ostream& stream, const RtpMessage& message);

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
