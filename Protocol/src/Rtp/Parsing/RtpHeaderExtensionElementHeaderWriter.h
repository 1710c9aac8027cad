#pragma once

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtp/Parsing/OneByteRtpHeaderExtensionElementHeader.h"
#include "Protocol/Rtp/Parsing/TwoBytesRtpHeaderExtensionElementHeader.h"
#include "Rtp/Parsing/IRtpHeaderExtensionElementHeaderWriter.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Writes the bytes an H holds, unchecked: what the object holds goes on the wire.
template <typename H>
class RtpHeaderExtensionElementHeaderWriter final : public IRtpHeaderExtensionElementHeaderWriter {
public:
    uint16_t AddToBuffer(const std::shared_ptr<const IRtpHeaderExtensionElementHeader>& header,
                         const memory::Buffer2View<uint8_t*>& view) const override {
        if (view.GetSize() < H::kLength) {
            TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize()
                                                       << "] is less than the sum of offset and read length ["
                                                       << H::kLength << "]");
            return 0;
        }
        const auto* typed = dynamic_cast<const H*>(header.get());
        if (typed == nullptr) {
            TAVRIN_DEBUG_ASSERT(false, "header object type is wrong");
            return 0;
        }
        uint8_t bytes[H::kLength];
        WireBytes(*typed, bytes);
        memory::Buffer2ViewAccessor::WriteBytes(view, 0, bytes, H::kLength);
        return H::kLength;
    }

private:
    static void WireBytes(const OneByteRtpHeaderExtensionElementHeader& header, uint8_t* bytes) {
        bytes[0] = header.GetIdAndLength();
    }
    static void WireBytes(const TwoBytesRtpHeaderExtensionElementHeader& header, uint8_t* bytes) {
        bytes[0] = header.GetId();
        bytes[1] = header.GetLengthField();
    }
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
