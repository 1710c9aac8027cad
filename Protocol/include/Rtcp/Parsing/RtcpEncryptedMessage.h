#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Rtcp/Parsing/IRtcpMessage.h"

#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A received SRTCP packet cut into its parts (RFC 3711 section 3.4), neither verified nor
// decrypted:
//
//   | header | sender SSRC | potentially encrypted portion | E | index | MKI | tag |
//
// Every part shares the received storage.
class RtcpEncryptedMessage final : public IRtcpMessage {
public:
    RtcpEncryptedMessage(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc, memory::Buffer2&& encryptedPortion,
                         const std::shared_ptr<RtcpIndex>& index, const std::shared_ptr<RtcpAuthenticationTag>& tag,
                         memory::Buffer2&& originalBuffer, size_t mkiLength);

    // A shallow copy of the whole packet.
    bool TryGetOriginalBuffer2(memory::Buffer2* buffer) const;
    const memory::Buffer2& GetPotentiallyEncryptedPortion() const { return encryptedPortion_; }

    void Print(std::ostream* stream) const override;
    RtcpHeader GetHeader() const override { return header_; }
    RtcpSenderSsrc GetSenderSsrc() const override { return senderSsrc_; }
    RtcpPayloadType GetMessageType() const override { return header_.payloadType; }
    std::shared_ptr<RtcpIndex> GetIndex() const override { return index_; }
    bool TryGetMki(std::shared_ptr<RtcpMki>* mki) const override;
    bool TryGetAuthenticationTag(std::shared_ptr<RtcpAuthenticationTag>* tag) const override;
    uint64_t GetTotalLength() const override;
    uint64_t GetLengthBeforePotentiallyEncryptedPortion() const override { return 8; }
    uint64_t GetLengthOfPotentiallyEncryptedPortion() const override { return encryptedPortion_.GetTotalSize(); }
    uint64_t GetAuthenticatedLengthAfterPotentiallyEncryptedPortion() const override { return 4; }
    uint64_t GetUnauthenticatedLengthAfterPotentiallyEncryptedPortion() const override;

private:
    const RtcpHeader header_;
    const RtcpSenderSsrc senderSsrc_;
    const memory::Buffer2 encryptedPortion_;
    const std::shared_ptr<RtcpIndex> index_;
    const std::shared_ptr<RtcpAuthenticationTag> authenticationTag_;
    const memory::Buffer2 originalBuffer_;
    const size_t mkiLength_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
