/*
 * Holds a compound RTCP message in the clear as an ordered list of packets, with an optional
 * index, MKI and authentication tag beside it. The first packet is required at construction and
 * gives the message its type; later ones are appended through AddPacket, which takes each packet
 * with its size. The length getters add up the parts, and the writer sizes its buffer from their
 * total.
 */
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

// Room for a report, a description, a goodbye packet and a few feedback packets without growing.
constexpr size_t kExpectedPacketCount = 8;

}  // namespace

RtcpDecryptedCompoundMessage::RtcpDecryptedCompoundMessage(std::shared_ptr<IRtcpPacket> firstPacket,
                                                           const RtcpSenderSsrc& senderSsrc,
                                                           std::pmr::memory_resource* resource)
    : messageType_(firstPacket->GetPayloadType()), senderSsrc_(senderSsrc), packets_(resource) {
    // Reserved before the first packet goes in: an arena resource takes nothing back, so each
    // growth of the list would leave its old storage unused in the block.
    packets_.reserve(kExpectedPacketCount);
    AddPacket(std::move(firstPacket));
}

void RtcpDecryptedCompoundMessage::AddPacket(std::shared_ptr<IRtcpPacket> packet) {
    // Read in a statement of its own: as an argument beside std::move(packet), it could be
    // evaluated after the pointer had been emptied.
    const size_t size = packet->GetSize();
    AddPacket(std::move(packet), size);
}

// Matches replace what the caller's vector held, in message order; with no match the vector is
// left as it was.
bool RtcpDecryptedCompoundMessage::TryGetPackets(RtcpPayloadType type,
                                                 std::vector<std::shared_ptr<IRtcpPacket>>* packets) const {
    std::vector<std::shared_ptr<IRtcpPacket>> found;
    for (const auto& packet : packets_) {
        if (packet->GetPayloadType() == type) {
            found.push_back(packet);
        }
    }
    if (found.empty()) {
        return false;
    }
    *packets = std::move(found);
    return true;
}

void RtcpDecryptedCompoundMessage::Print(std::ostream* stream) const {
    *stream << "RtcpDecryptedCompoundMessage[";
    bool first = true;
    for (const auto& packet : packets_) {
        if (!first) {
            *stream << ", ";
        }
        first = false;
        packet->Print(stream);
    }
    if (index_) {
        *stream << *index_;
    }
    *stream << "]";
}

bool RtcpDecryptedCompoundMessage::TryGetMki(std::shared_ptr<RtcpMki>* mki) const {
    *mki = mki_;
    return mki_ != nullptr;
}

bool RtcpDecryptedCompoundMessage::TryGetAuthenticationTag(std::shared_ptr<RtcpAuthenticationTag>* tag) const {
    *tag = authenticationTag_;
    return authenticationTag_ != nullptr;
}

uint64_t RtcpDecryptedCompoundMessage::GetTotalLength() const {
    return GetLengthBeforePotentiallyEncryptedPortion() + GetLengthOfPotentiallyEncryptedPortion() +
           GetAuthenticatedLengthAfterPotentiallyEncryptedPortion() +
           GetUnauthenticatedLengthAfterPotentiallyEncryptedPortion();
}

uint64_t RtcpDecryptedCompoundMessage::GetUnauthenticatedLengthAfterPotentiallyEncryptedPortion() const {
    // An absent part counts as 0: a 4-byte MKI with a 10-byte tag gives 14, the tag alone 10.
    return (mki_ ? mki_->mki.GetTotalSize() : 0) + (authenticationTag_ ? authenticationTag_->tag.GetTotalSize() : 0);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
