#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

// The direction of a media section, numbered like its attribute type.
enum class SdpSendRecvType : uint32_t {
    kRecvOnly = 8,
    kSendOnly = 10,
    kSendRecv = 11,
    kInactive = 20,
};

inline std::ostream& operator<<(std::ostream& stream, SdpSendRecvType value) {
    switch (value) {
        case SdpSendRecvType::kRecvOnly:
            return stream << "kRecvOnly";
        case SdpSendRecvType::kSendOnly:
            return stream << "kSendOnly";
        case SdpSendRecvType::kSendRecv:
            return stream << "kSendRecv";
        case SdpSendRecvType::kInactive:
            return stream << "kInactive";
    }
    return stream << "[Unknown tavrin::protocol::sdp::SdpSendRecvType=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
