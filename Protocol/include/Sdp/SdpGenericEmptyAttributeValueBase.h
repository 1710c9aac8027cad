#pragma once

#include "Protocol/Sdp/ISdpGenericEmptyAttributeValue.h"

#include <cstddef>

namespace tavrin {
namespace protocol {
namespace sdp {

// The shared part of the flag attribute classes: no content, no value text, key the class alone.
template <typename TSelf, SdpAttributeValueType kType, bool kSessionLevel, bool kMediaLevel>
class SdpGenericEmptyAttributeValueBase : public ISdpGenericEmptyAttributeValue {
public:
    SdpAttributeValueType GetAttributeType() const override { return kType; }
    bool HasValue() const override { return false; }
    bool CanBeSessionLevel() const override { return kSessionLevel; }
    bool CanBeMediaLevel() const override { return kMediaLevel; }
    bool KeyEquals(const ISdpAttributeValue& other) const override {
        return dynamic_cast<const TSelf*>(&other) != nullptr;
    }
    std::size_t KeyHash() const override { return 0; }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
