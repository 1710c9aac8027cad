#pragma once

#include "Protocol/Sdp/SdpAttributeLineValue.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// One entry of a line builder's attribute table: an attribute line, its line number and its type.
class SdpAttributeLineAndEntry {
public:
    SdpAttributeLineAndEntry(uint64_t lineNumber, std::shared_ptr<SdpAttributeLineValue> attributeLineValue)
        : lineNumber_(lineNumber),
          attributeLineValue_(std::move(attributeLineValue)),
          attributeValueType_(attributeLineValue_->GetAttributeType()) {}

    uint64_t GetLineNumber() const { return lineNumber_; }
    const std::shared_ptr<SdpAttributeLineValue>& GetAttributeLineValue() const { return attributeLineValue_; }
    SdpAttributeValueType GetAttributeValueType() const { return attributeValueType_; }

    // Orders entries by ascending line number, that is in description order.
    struct LineNumberComparer {
        bool operator()(const SdpAttributeLineAndEntry& a, const SdpAttributeLineAndEntry& b) const {
            return a.lineNumber_ < b.lineNumber_;
        }
    };

private:
    uint64_t lineNumber_;
    std::shared_ptr<SdpAttributeLineValue> attributeLineValue_;
    SdpAttributeValueType attributeValueType_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
