/*
 * Holds the four words of one x-transport line, which may stand at session or media level. The
 * content is fixed at construction, so the key stays stable for as long as the object lives.
 */
#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpXTransportAttributeValueContent.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an x-transport line. The key is the candidate type.
class SdpXTransportAttributeValue final : public ISdpAttributeValue {
public:
    explicit SdpXTransportAttributeValue(SdpXTransportAttributeValueContent content) : content_(std::move(content)) {}

    const SdpXTransportAttributeValueContent& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return SdpAttributeValueType::kXTransport; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    // Only the candidate type is hashed: "relay require reliable primary" and "relay prefer
    // unreliable secondary" get the same hash. Adding a word here without adding it to KeyEquals
    // would give equal keys different hashes.
    std::size_t KeyHash() const override { return content_.CandidateType.Hash(); }

private:
    const SdpXTransportAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
