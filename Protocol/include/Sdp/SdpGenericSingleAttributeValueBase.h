#pragma once

#include "Protocol/Sdp/ISdpGenericSingleAttributeValue.h"

#include <cstddef>
#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

// The shared part of the one-value attribute classes: the content, the type, the levels and, unless
// a class says otherwise, a key that is the class alone (a level holds at most one such line).
template <typename TSelf, typename T, SdpAttributeValueType kType, bool kSessionLevel, bool kMediaLevel>
class SdpGenericSingleAttributeValueBase : public ISdpGenericSingleAttributeValue<T> {
public:
    explicit SdpGenericSingleAttributeValueBase(T content) : content_(std::move(content)) {}

    T GetContent() const override { return content_; }
    SdpAttributeValueType GetAttributeType() const override { return kType; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return kSessionLevel; }
    bool CanBeMediaLevel() const override { return kMediaLevel; }
    bool KeyEquals(const ISdpAttributeValue& other) const override {
        return dynamic_cast<const TSelf*>(&other) != nullptr;
    }
    std::size_t KeyHash() const override { return 0; }

protected:
    const T& Content() const { return content_; }

private:
    const T content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
