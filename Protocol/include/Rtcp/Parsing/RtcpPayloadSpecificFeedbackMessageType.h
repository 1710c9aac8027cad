/*
 * Names the payload-specific feedback formats by their wire values and prints them as text. The
 * fixed one-byte underlying type lets a value without an enumerator be held, and the printer still
 * shows its number.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The format of a payload-specific feedback packet (RFC 4585 section 6.1, RFC 5104 section 4.3):
// the low 5 bits of its first octet.
enum class RtcpPayloadSpecificFeedbackMessageType : uint8_t {
    kPictureLossIndication = 1,
    kSliceLossIndication = 2,
    kReferencePictureSelectionIndication = 3,
    kFullIntraRequest = 4,
    // Shared by application-defined messages, so this value alone does not identify the message; a
    // bit rate estimate also carries the identifier "REMB".
    kApplicationLayerFeedback = 15,
};

inline std::ostream& operator<<(std::ostream& stream, RtcpPayloadSpecificFeedbackMessageType type) {
    switch (type) {
        case RtcpPayloadSpecificFeedbackMessageType::kPictureLossIndication:
            return stream << "kPictureLossIndication";
        case RtcpPayloadSpecificFeedbackMessageType::kSliceLossIndication:
            return stream << "kSliceLossIndication";
        case RtcpPayloadSpecificFeedbackMessageType::kReferencePictureSelectionIndication:
            return stream << "kReferencePictureSelectionIndication";
        case RtcpPayloadSpecificFeedbackMessageType::kFullIntraRequest:
            return stream << "kFullIntraRequest";
        case RtcpPayloadSpecificFeedbackMessageType::kApplicationLayerFeedback:
            return stream << "kApplicationLayerFeedback";
    }
    // Reached by a value outside the list, such as 5, since a 5-bit field can hold 0 to 31. The
    // cast makes the stream print the number 5 instead of a character.
    return stream << "[Unknown tavrin::protocol::rtcp::parsing::RtcpPayloadSpecificFeedbackMessageType="
                  << static_cast<uint32_t>(type) << "]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
