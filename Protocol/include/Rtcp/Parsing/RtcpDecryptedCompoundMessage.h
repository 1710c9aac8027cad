#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpMessage.h"
#include "Protocol/Rtcp/Parsing/IRtcpPacket.h"

#include <memory>
#include <memory_resource>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A compound RTCP message in the clear (RFC 3550 section 6.1): its packets in wire order, the
// sender SSRC of the first, and an SRTCP index when one is to be written after them. A compound
// holds a handful of packets, so those of a type are found by walking them.
class RtcpDecryptedCompoundMessage final : public IRtcpMessage {
public:
    // The list of packets takes its storage from the resource.
    RtcpDecryptedCompoundMessage(std::shared_ptr<IRtcpPacket> firstPacket, const RtcpSenderSsrc& senderSsrc,
                                 std::pmr::memory_resource* resource = std::pmr::get_default_resource());

    // For the reader and the builder, before the message is handed out.
    void AddPacket(std::shared_ptr<IRtcpPacket> packet);
    // The same when the packet's size is known.
    void AddPacket(std::shared_ptr<IRtcpPacket>&& packet, size_t size) {
        packets_.push_back(std::move(packet));
        packetsLength_ += size;
    }
    void SetIndex(const std::shared_ptr<RtcpIndex>& index) { index_ = index; }

    // The packets of the type in arrival order; false, untouched, when there is none.
    bool TryGetPackets(RtcpPayloadType type, std::vector<std::shared_ptr<IRtcpPacket>>* packets) const;
    const std::pmr::vector<std::shared_ptr<IRtcpPacket>>& GetPackets() const { return packets_; }

    void Print(std::ostream* stream) const override;
    RtcpHeader GetHeader() const override { return packets_.front()->GetRtcpHeader(); }
    RtcpSenderSsrc GetSenderSsrc() const override { return senderSsrc_; }
    RtcpPayloadType GetMessageType() const override { return messageType_; }
    std::shared_ptr<RtcpIndex> GetIndex() const override { return index_; }
    bool TryGetMki(std::shared_ptr<RtcpMki>* mki) const override;
    bool TryGetAuthenticationTag(std::shared_ptr<RtcpAuthenticationTag>* tag) const override;
    uint64_t GetTotalLength() const override;
    uint64_t GetLengthBeforePotentiallyEncryptedPortion() const override { return 8; }
    uint64_t GetLengthOfPotentiallyEncryptedPortion() const override { return packetsLength_ - 8; }
    uint64_t GetAuthenticatedLengthAfterPotentiallyEncryptedPortion() const override { return index_ ? 4 : 0; }
    uint64_t GetUnauthenticatedLengthAfterPotentiallyEncryptedPortion() const override;

private:
    const RtcpPayloadType messageType_;
    const RtcpSenderSsrc senderSsrc_;
    std::shared_ptr<RtcpIndex> index_;
    std::shared_ptr<RtcpMki> mki_;
    std::shared_ptr<RtcpAuthenticationTag> authenticationTag_;
    std::pmr::vector<std::shared_ptr<IRtcpPacket>> packets_;
    uint64_t packetsLength_ = 0;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
