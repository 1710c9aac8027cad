#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// How the element area of a header-extension block is laid out, chosen by its profile word
// (RFC 8285 sections 4.2 and 4.3).
enum class RtpHeaderExtensionElementForm : uint8_t {
    // 0xBEDE: one byte of id (1 to 14) and length minus one, then 1 to 16 data bytes.
    kOneByte = 1,
    // 0x1000 to 0x100F: one byte of id (1 to 255), one of length (0 to 255), then the data.
    kTwoByte = 2,
    // Any other profile (RFC 3550 section 5.3.1): the area is kept whole, unread.
    kOpaque = 3,
};

constexpr uint16_t kOneByteHeaderExtensionProfile = 0xBEDE;
constexpr uint16_t kTwoByteHeaderExtensionProfile = 0x1000;

constexpr RtpHeaderExtensionElementForm GetRtpHeaderExtensionElementForm(uint16_t definedByProfile) {
    return definedByProfile == kOneByteHeaderExtensionProfile              ? RtpHeaderExtensionElementForm::kOneByte
           : (definedByProfile & 0xfff0) == kTwoByteHeaderExtensionProfile ? RtpHeaderExtensionElementForm::kTwoByte
                                                                           : RtpHeaderExtensionElementForm::kOpaque;
}

inline std::ostream& operator<<(std::ostream& stream, RtpHeaderExtensionElementForm form) {
    switch (form) {
        case RtpHeaderExtensionElementForm::kOneByte:
            return stream << "OneByte";
        case RtpHeaderExtensionElementForm::kTwoByte:
            return stream << "TwoByte";
        case RtpHeaderExtensionElementForm::kOpaque:
            return stream << "Opaque";
    }
    return stream << "[Unknown RtpHeaderExtensionElementForm=" << static_cast<uint32_t>(form) << "]";
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
