#pragma once

#include "Protocol/Rtp/Parsing/IRtpHeaderExtensionElementHeader.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// Two bytes: the id, then the data length (0 to 255).
class TwoBytesRtpHeaderExtensionElementHeader final : public IRtpHeaderExtensionElementHeader {
public:
    static constexpr size_t kLength = 2;

    TwoBytesRtpHeaderExtensionElementHeader(uint8_t id, uint8_t length) : id_(id), length_(length) {}

    void Print(std::ostream* stream) const override {
        *stream << "TwoByteHeader[id=" << static_cast<uint32_t>(id_) << ", length=" << static_cast<uint32_t>(length_)
                << "]";
    }
    sdp::HeaderExtensionElementId GetHeaderExtensionElementId() const override { return id_; }
    size_t GetHeaderExtensionElementLength() const override { return length_; }
    size_t GetLength() const override { return kLength; }

    uint8_t GetId() const { return id_; }
    uint8_t GetLengthField() const { return length_; }

private:
    uint8_t id_;
    uint8_t length_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
