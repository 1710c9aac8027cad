/*
 * Holds an SRTCP message that is still encrypted: the clear header and sender SSRC, the encrypted
 * bytes, the index, an optional authentication tag and the buffer it was all read from. The MKI is
 * known by its length alone, which counts towards the total.
 */
#include "Protocol/Rtcp/Parsing/RtcpEncryptedMessage.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpEncryptedMessage::RtcpEncryptedMessage(const RtcpHeader& header, const RtcpSenderSsrc& senderSsrc,
                                           memory::Buffer2&& encryptedPortion, const std::shared_ptr<RtcpIndex>& index,
                                           const std::shared_ptr<RtcpAuthenticationTag>& tag,
                                           memory::Buffer2&& originalBuffer, size_t mkiLength)
    : header_(header),
      senderSsrc_(senderSsrc),
      encryptedPortion_(std::move(encryptedPortion)),
      index_(index),
      authenticationTag_(tag),
      originalBuffer_(std::move(originalBuffer)),
      mkiLength_(mkiLength) {}

bool RtcpEncryptedMessage::TryGetOriginalBuffer2(memory::Buffer2* buffer) const {
    *buffer = originalBuffer_.CreateShallowCopy();
    return true;
}

// The index is dereferenced without a test, so a message must be built with a non-null one.
void RtcpEncryptedMessage::Print(std::ostream* stream) const {
    *stream << "RtcpEncryptedMessage[" << header_ << ", " << *index_ << "]";
}

bool RtcpEncryptedMessage::TryGetMki(std::shared_ptr<RtcpMki>* mki) const {
    // Cleared so that the caller does not keep an MKI from an earlier call.
    mki->reset();
    return false;
}

bool RtcpEncryptedMessage::TryGetAuthenticationTag(std::shared_ptr<RtcpAuthenticationTag>* tag) const {
    *tag = authenticationTag_;
    return authenticationTag_ != nullptr;
}

uint64_t RtcpEncryptedMessage::GetTotalLength() const {
    // The 12 bytes are the header word, the sender SSRC and the index, 4 each. With 100 encrypted
    // bytes, no MKI and a 10-byte tag the total is 122.
    return 12 + encryptedPortion_.GetTotalSize() + GetUnauthenticatedLengthAfterPotentiallyEncryptedPortion();
}

uint64_t RtcpEncryptedMessage::GetUnauthenticatedLengthAfterPotentiallyEncryptedPortion() const {
    return mkiLength_ + (authenticationTag_ ? authenticationTag_->tag.GetTotalSize() : 0);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
