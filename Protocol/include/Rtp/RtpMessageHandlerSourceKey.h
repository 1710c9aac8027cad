#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/SdpMediaValueType.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// Names one receive source: an SSRC within a media type, or, without SSRC, the wildcard source of
// the media type that the first SSRC to arrive claims.
class RtpMessageHandlerSourceKey : public system::IPrintable {
public:
    RtpMessageHandlerSourceKey() = default;
    RtpMessageHandlerSourceKey(const boost::optional<uint32_t>& ssrc, sdp::SdpMediaValueType sdpMediaType)
        : Ssrc(ssrc), SdpMediaType(sdpMediaType) {}

    // "RtpMessageHandlerSourceKey[Ssrc=1234, SdpMediaType=audio]", "N/A" for no SSRC.
    void Print(std::ostream* stream) const override {
        *stream << "RtpMessageHandlerSourceKey[Ssrc=";
        if (Ssrc) {
            *stream << *Ssrc;
        } else {
            *stream << "N/A";
        }
        *stream << ", SdpMediaType=" << SdpMediaType << "]";
    }

    bool operator==(const RtpMessageHandlerSourceKey& other) const {
        return Ssrc == other.Ssrc && SdpMediaType == other.SdpMediaType;
    }
    bool operator!=(const RtpMessageHandlerSourceKey& other) const { return !(*this == other); }

    boost::optional<uint32_t> Ssrc;
    sdp::SdpMediaValueType SdpMediaType = sdp::SdpMediaValueType::kUnknown;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin

namespace std {

template <>
struct hash<tavrin::protocol::rtp::RtpMessageHandlerSourceKey> {
    size_t operator()(const tavrin::protocol::rtp::RtpMessageHandlerSourceKey& key) const {
        return key.Ssrc ? std::hash<uint32_t>()(*key.Ssrc)
                        : std::hash<uint8_t>()(static_cast<uint8_t>(key.SdpMediaType));
    }
};

}  // namespace std
