#pragma once

#include "Protocol/Rtp/Parsing/IRtpHeaderExtensionElementHeader.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// One byte: the id in bits 7-4, the data length minus one in bits 3-0.
class OneByteRtpHeaderExtensionElementHeader final : public IRtpHeaderExtensionElementHeader {
public:
    static constexpr size_t kLength = 1;

    explicit OneByteRtpHeaderExtensionElementHeader(uint8_t idAndLength) : idAndLength_(idAndLength) {}
    // Data length 1 to 16.
    static OneByteRtpHeaderExtensionElementHeader Create(uint8_t id, size_t dataLength) {
        return OneByteRtpHeaderExtensionElementHeader(
            static_cast<uint8_t>(id << 4 | (dataLength == 0 ? 0 : (dataLength - 1) & 0x0f)));
    }

    uint8_t GetIdAndLength() const { return idAndLength_; }

    // Prints the raw 4-bit length field, one less than the data length.
    void Print(std::ostream* stream) const override {
        *stream << "OneByteHeader[id=" << static_cast<uint32_t>(idAndLength_ >> 4)
                << ", length=" << static_cast<uint32_t>(idAndLength_ & 0x0f) << "]";
    }
    sdp::HeaderExtensionElementId GetHeaderExtensionElementId() const override { return idAndLength_ >> 4; }
    size_t GetHeaderExtensionElementLength() const override { return (idAndLength_ & 0x0fu) + 1; }
    size_t GetLength() const override { return kLength; }

private:
    uint8_t idAndLength_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
