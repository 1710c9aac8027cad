#pragma once

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Rtp/Parsing/IRtpHeaderExtensionElementDataWriter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Writes the low D::kLength bytes of a D's value, big-endian.
template <typename D>
class RtpHeaderExtensionElementDataOfKnownSizeWriter final : public IRtpHeaderExtensionElementDataWriter {
public:
    uint16_t AddToBuffer(const std::shared_ptr<const IRtpHeaderExtensionElementData>& data,
                         const memory::Buffer2View<uint8_t*>& view) const override {
        constexpr size_t kLength = D::kLength;
        const auto* typed = dynamic_cast<const D*>(data.get());
        if (typed == nullptr) {
            TAVRIN_DEBUG_ASSERT(false, "Header extension element data object does not have the expected type");
            return 0;
        }
        if (view.GetSize() < kLength) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Buffer size [" << view.GetSize() << "] is less than read length [" << kLength << "]");
            return 0;
        }
        uint8_t bytes[kLength];
        for (size_t index = 0; index < kLength; ++index) {
            bytes[index] = static_cast<uint8_t>(static_cast<uint64_t>(typed->value) >> (8 * (kLength - 1 - index)));
        }
        memory::Buffer2ViewAccessor::WriteBytes(view, 0, bytes, kLength);
        return kLength;
    }
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
