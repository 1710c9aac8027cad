#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Rtcp/Parsing/RtcpEncryptedMessage.h"
#include "Rtcp/Parsing/RtcpHeaderReader.h"
#include "Rtcp/Parsing/RtcpIndexReader.h"
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Cuts a received SRTCP packet into its parts by the profile's SRTCP tag length (RFC 3711
// section 3.4); verifies and decrypts nothing.
class RtcpEncryptedMessageReader {
public:
    // The longest tag an HMAC-SHA1 gives.
    static constexpr size_t kMaximumTagLength = 20;

    RtcpEncryptedMessageReader(std::shared_ptr<const RtcpHeaderReader> headerReader,
                               std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader,
                               std::shared_ptr<const RtcpIndexReader> indexReader,
                               std::shared_ptr<const memory::BufferFactory> bufferFactory);

    // False, untouched, for a packet shorter than 12 + MKI + tag bytes or a tag above 20 bytes.
    bool TryBuildMessage(const memory::Buffer2View<const uint8_t*>& view,
                         const protocol::crypto::SrtpProtectionProfile& profile, unsigned int mkiLength,
                         std::shared_ptr<IRtcpMessage>* message) const;
    bool TryReadHeaderAndSsrc(const memory::Buffer2View<const uint8_t*>& view, RtcpHeader* header,
                              RtcpSenderSsrc* senderSsrc) const;
    // The same over an IBuffer, whose storage the message shares.
    bool TryBuildMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                         const protocol::crypto::SrtpProtectionProfile& profile, unsigned int mkiLength,
                         std::shared_ptr<IRtcpMessage>* message) const;
    bool TryReadHeaderAndSsrc(const std::shared_ptr<const memory::IBuffer>& buffer, RtcpHeader* header,
                              RtcpSenderSsrc* senderSsrc) const;
    // The last RtcpAuthenticationTagLength bytes; null (true) when the profile has no tag.
    bool TryBuildAuthenticationTag(const memory::Buffer2View<const uint8_t*>& view,
                                   const protocol::crypto::SrtpProtectionProfile& profile,
                                   std::shared_ptr<RtcpAuthenticationTag>* tag) const;

private:
    const std::shared_ptr<const RtcpHeaderReader> headerReader_;
    const std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader_;
    const std::shared_ptr<const RtcpIndexReader> indexReader_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
