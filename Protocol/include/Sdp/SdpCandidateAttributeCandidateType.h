/*
 * Ties the ICE candidate types to their SDP words in two separate places: the kNames table of the
 * SdpEnumTraits specialisation and the switch of the stream operator. Neither is derived from the
 * other, so a new type or a changed word has to go into both.
 */
#pragma once

#include "Protocol/Sdp/SdpEnumTraits.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The type of an ICE candidate; 3 is produced by no token.
enum class SdpCandidateAttributeCandidateType : uint8_t {
    kHost = 0,
    kSrflx = 1,
    kPrflx = 2,
    kRelay = 4,
    kUnknown = 5,
};

template <>
struct SdpEnumTraits<SdpCandidateAttributeCandidateType> {
    static constexpr SdpCandidateAttributeCandidateType kUnknown = SdpCandidateAttributeCandidateType::kUnknown;
    static constexpr SdpEnumName<SdpCandidateAttributeCandidateType> kNames[] = {
        {SdpCandidateAttributeCandidateType::kHost, "host"},
        {SdpCandidateAttributeCandidateType::kSrflx, "srflx"},
        {SdpCandidateAttributeCandidateType::kPrflx, "prflx"},
        {SdpCandidateAttributeCandidateType::kRelay, "relay"},
        {SdpCandidateAttributeCandidateType::kUnknown, "unknown"},
    };
};

inline std::ostream& operator<<(std::ostream& stream, SdpCandidateAttributeCandidateType value) {
    // Without a default label a compiler can warn when an enumerator has no case. A number outside
    // the enumerators, such as 3, matches no case and reaches the return below.
    switch (value) {
        case SdpCandidateAttributeCandidateType::kHost:
            return stream << "host";
        case SdpCandidateAttributeCandidateType::kSrflx:
            return stream << "srflx";
        case SdpCandidateAttributeCandidateType::kPrflx:
            return stream << "prflx";
        case SdpCandidateAttributeCandidateType::kRelay:
            return stream << "relay";
        case SdpCandidateAttributeCandidateType::kUnknown:
            return stream << "unknown";
    }
    // The cast makes the number print as digits, since a uint8_t would go out as a character: 3
    // ends the text with "=3]".
    return stream << "[Unknown tavrin::protocol::sdp::SdpCandidateAttributeCandidateType="
                  << static_cast<int64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
