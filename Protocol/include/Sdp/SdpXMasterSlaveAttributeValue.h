#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an x-master-slave line: "7 1111 2222", a peer connection and the SSRCs of its
// publishing and subscribing sides. The key is the class alone: one line per level.
class SdpXMasterSlaveAttributeValue final : public ISdpAttributeValue {
public:
    SdpXMasterSlaveAttributeValue(uint64_t peerConnectionId, uint64_t publishingSsrc, uint64_t subscribingSsrc)
        : peerConnectionId_(peerConnectionId), publishingSsrc_(publishingSsrc), subscribingSsrc_(subscribingSsrc) {}

    uint64_t GetPeerConnectionId() const { return peerConnectionId_; }
    uint64_t GetPublishingSsrc() const { return publishingSsrc_; }
    uint64_t GetSubscribingSsrc() const { return subscribingSsrc_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kXMasterSlave; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override {
        return dynamic_cast<const SdpXMasterSlaveAttributeValue*>(&other) != nullptr;
    }
    std::size_t KeyHash() const override { return 0; }

private:
    const uint64_t peerConnectionId_;
    const uint64_t publishingSsrc_;
    const uint64_t subscribingSsrc_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
