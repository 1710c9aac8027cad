/*
 * Carries the x-encode mode and replaces the key methods so that the mode itself, not just the
 * class, tells two values apart.
 */
#pragma once

#include "Protocol/Sdp/SdpGenericSingleAttributeValueBase.h"
#include "Protocol/Sdp/SdpStringEnum.h"
#include "Protocol/Sdp/SdpXEncodeAttributeMethodType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The encode mode of attribute x-encode; its key is the mode.
class SdpXEncodeAttributeValue final
    : public SdpGenericSingleAttributeValueBase<SdpXEncodeAttributeValue, SdpStringEnum<SdpXEncodeAttributeMethodType>,
                                                SdpAttributeValueType::kXEncode, true, false> {
public:
    using SdpGenericSingleAttributeValueBase::SdpGenericSingleAttributeValueBase;

    // The pointer form of dynamic_cast gives null for another attribute class, so such a
    // comparison is false instead of throwing.
    bool KeyEquals(const ISdpAttributeValue& other) const override {
        const auto* encode = dynamic_cast<const SdpXEncodeAttributeValue*>(&other);
        return encode != nullptr && Content() == encode->Content();
    }
    // Hashes the same content that KeyEquals compares; the two must change together, or equal keys
    // could land in different hash buckets.
    std::size_t KeyHash() const override { return Content().Hash(); }

    void Print(std::ostream* stream) const override { *stream << "SdpXEncodeAttributeValue[Mode=" << Content() << "]"; }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
