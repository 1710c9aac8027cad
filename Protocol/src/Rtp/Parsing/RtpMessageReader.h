#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Protocol/Rtp/Parsing/RtpMessage.h"
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"
#include "Rtp/Parsing/RtpHeaderReader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Frames one received RTP or SRTP datagram (RFC 3550 section 5.1, RFC 3711 section 3.1) into an
// RtpMessage that shares the datagram's storage, without allocating (the shared form allocates the
// message itself). It neither
// decrypts nor verifies; a retriever that is enabled means SRTP framing with the verified remote
// profile's tag length.
class RtpMessageReader {
public:
    // Where the parts of a framed packet lie in its datagram, as TryBuildMessage cuts them; the
    // payload is the encrypted one of an SRTP packet. Sizes in bytes.
    struct Layout {
        RtpContributingSources contributingSources;
        // Where the header extension's element area starts (its length is the extension's).
        size_t extensionAreaOffset = 0;
        size_t payloadOffset = 0;
        size_t payloadLength = 0;
        size_t paddingLength = 0;
        size_t mkiLength = 0;
        size_t tagLength = 0;
        bool encrypted = false;
        // Whether the header has an extension, read into the extension the caller passed.
        bool hasExtension = false;
    };

    RtpMessageReader(std::shared_ptr<const RtpHeaderReader> headerReader, RtpHeaderExtensionReader extensionReader);

    // On success the buffer has moved into the message; on failure both are untouched.
    bool TryBuildMessage(memory::Buffer2&& buffer,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                         uint32_t mkiLength, std::shared_ptr<RtpMessage>* message) const;
    // Into a message of the caller's, reused from packet to packet: what it held before is dropped.
    // On failure the buffer is untouched and the message left empty.
    bool TryBuildMessage(memory::Buffer2&& buffer,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                         uint32_t mkiLength, RtpMessage* message) const;
    // The same with the fixed header already read from the buffer's first bytes, which are not read again.
    bool TryBuildMessage(memory::Buffer2&& buffer, const RtpHeader& header,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                         uint32_t mkiLength, RtpMessage* message) const;
    // The same over an IBuffer, whose storage the message shares; the factory serves only a buffer of
    // more pieces than a Buffer2 holds, which is copied once.
    bool TryBuildMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                         const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                         uint32_t mkiLength, std::shared_ptr<RtpMessage>* message) const;

    // The framing of TryBuildMessage with the fixed header already read, its refusals counted and
    // logged alike, without cutting the datagram into parts: the header extension, when the header
    // has one, is read into `extension`, whose storage is reused, and reset otherwise; its element
    // area shares the datagram's bytes only with `shareArea`. On failure the extension and layout
    // are unspecified.
    bool TryReadLayout(const memory::Buffer2View<const uint8_t*>& datagram, const RtpHeader& header,
                       const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                       uint32_t mkiLength, std::optional<RtpHeaderExtension>* extension, Layout* layout,
                       bool shareArea = true) const;
    // The same into an extension of the caller's, written only when the header has one
    // (layout->hasExtension); a local optional of an extension would be zeroed whole per packet.
    bool TryReadLayout(const memory::Buffer2View<const uint8_t*>& datagram, const RtpHeader& header,
                       const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                       uint32_t mkiLength, RtpHeaderExtension* extension, Layout* layout, bool shareArea = true) const;

    // The last AuthenticationTagLength bytes of the view.
    bool TryBuildAuthenticationTag(const memory::Buffer2View<const uint8_t*>& view,
                                   const protocol::crypto::SrtpProtectionProfile& profile,
                                   RtpAuthenticationTag* tag) const;

    const RtpHeaderReader& GetHeaderReader() const { return *headerReader_; }
    const RtpHeaderExtensionReader& GetHeaderExtensionReader() const { return extensionReader_; }

private:
    const std::shared_ptr<const RtpHeaderReader> headerReader_;
    const RtpHeaderExtensionReader extensionReader_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
