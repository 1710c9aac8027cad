#pragma once

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Rtp/Parsing/IRtpHeaderExtensionElementDataWriter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Writes the first `length` bytes of a D as they are.
template <typename D>
class RtpHeaderExtensionElementDataOfUnknownSizeWriter final : public IRtpHeaderExtensionElementDataWriter {
public:
    uint16_t AddToBuffer(const std::shared_ptr<const IRtpHeaderExtensionElementData>& data,
                         const memory::Buffer2View<uint8_t*>& view) const override {
        const auto* typed = dynamic_cast<const D*>(data.get());
        if (typed == nullptr) {
            TAVRIN_DEBUG_ASSERT(false, "Header extension element data object does not have the expected type");
            return 0;
        }
        const size_t length = typed->length;
        if (view.GetSize() < length) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Buffer size [" << view.GetSize() << "] is less than read length [" << length << "]");
            return 0;
        }
        if (length != 0) {
            memory::Buffer2ViewAccessor::WriteBytes(view, 0, typed->bytes.data(), length);
        }
        return static_cast<uint16_t>(length);
    }
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
