#pragma once

#include "Protocol/Sdp/ISdpGenericIntervalAttributeValue.h"

#include <cstddef>
#include <ostream>
#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

// The shared part of the four interval attribute classes: both levels, key the class alone, printed
// as the class name, "[Value=", the content and "]".
template <typename TSelf, SdpAttributeValueType kType>
class SdpGenericIntervalAttributeValueBase : public ISdpGenericIntervalAttributeValue {
public:
    explicit SdpGenericIntervalAttributeValueBase(SdpGenericIntervalAttributeValueContent content)
        : content_(std::move(content)) {}

    SdpGenericIntervalAttributeValueContent GetContent() const override { return content_; }
    SdpAttributeValueType GetAttributeType() const override { return kType; }
    bool HasValue() const override { return true; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpAttributeValue& other) const override {
        return dynamic_cast<const TSelf*>(&other) != nullptr;
    }
    std::size_t KeyHash() const override { return 0; }
    void Print(std::ostream* stream) const override {
        *stream << TSelf::kClassName << "[Value=";
        content_.Print(stream);
        *stream << "]";
    }

private:
    const SdpGenericIntervalAttributeValueContent content_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
