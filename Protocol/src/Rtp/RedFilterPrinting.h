#pragma once

#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <cstdint>
#include <ostream>
#include <unordered_set>

namespace tavrin {
namespace protocol {
namespace rtp {

// The common tail of the RED filters' printed forms.
struct RedFilterPrinting {
    static void PrintTypes(std::ostream* stream, const std::unordered_set<sdp::SdpRtpPayloadType>& types,
                           uint8_t redPayloadType) {
        *stream << "[";
        const char* separator = "";
        for (const sdp::SdpRtpPayloadType type : types) {
            *stream << separator << type;
            separator = ", ";
        }
        *stream << "], RED payload type=[" << static_cast<unsigned>(redPayloadType) << "]]";
    }
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
