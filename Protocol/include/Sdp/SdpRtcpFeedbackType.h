/*
 * Ties the rtcp-fb feedback types to their texts twice: kNames serves the lookup in SdpStringEnum,
 * and the stream operator prints the same words from its own switch. A new type needs an entry in
 * both.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The feedback type of an rtcp-fb line; the texts hold a blank where the line has one.
enum class SdpRtcpFeedbackType : uint8_t {
    kCcmFir = 0,
    kNack = 1,
    kNackPli = 2,
    kGoogRemb = 3,
    kTavrinTmmbn = 4,
    kUnknown = 255,
};

template <>
struct SdpEnumTraits<SdpRtcpFeedbackType> {
    static constexpr SdpRtcpFeedbackType kUnknown = SdpRtcpFeedbackType::kUnknown;
    // SdpStringEnum takes the enumerator from the matched row, not from its position, so the row
    // order need not follow the numbers. "nack" and "nack pli" are separate whole texts.
    static constexpr SdpEnumName<SdpRtcpFeedbackType> kNames[] = {
        {SdpRtcpFeedbackType::kCcmFir, "ccm fir"},           {SdpRtcpFeedbackType::kNack, "nack"},
        {SdpRtcpFeedbackType::kNackPli, "nack pli"},         {SdpRtcpFeedbackType::kGoogRemb, "goog-remb"},
        {SdpRtcpFeedbackType::kTavrinTmmbn, "tavrin-tmmbn"}, {SdpRtcpFeedbackType::kUnknown, "Unknown"},
    };
};

inline std::ostream& operator<<(std::ostream& stream, SdpRtcpFeedbackType value) {
    switch (value) {
        case SdpRtcpFeedbackType::kCcmFir:
            return stream << "ccm fir";
        case SdpRtcpFeedbackType::kNack:
            return stream << "nack";
        case SdpRtcpFeedbackType::kNackPli:
            return stream << "nack pli";
        case SdpRtcpFeedbackType::kGoogRemb:
            return stream << "goog-remb";
        case SdpRtcpFeedbackType::kTavrinTmmbn:
            return stream << "tavrin-tmmbn";
        case SdpRtcpFeedbackType::kUnknown:
            return stream << "Unknown";
    }
    // Reached only by a number without an enumerator. The cast makes it print as digits, where a
    // uint8_t would print as a character: 7 ends in "=7]".
    return stream << "[Unknown tavrin::protocol::sdp::SdpRtcpFeedbackType=" << static_cast<int64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
