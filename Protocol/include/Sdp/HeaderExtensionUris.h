#pragma once

#include "Protocol/Sdp/HeaderExtensionElementDataType.h"

namespace tavrin {
namespace protocol {
namespace sdp {

// The URI by which an extmap line names each header extension. The same constants serve both
// directions: writing the system's own extmap lines and recognising a peer's.
class HeaderExtensionUris {
public:
    static constexpr const char* kAudioLevel = "urn:ietf:params:rtp-hdrext:ssrc-audio-level";
    static constexpr const char* kTransmissionTimeOffset = "urn:ietf:params:rtp-hdrext:toffset";
    static constexpr const char* kAbsoluteSendTime = "http://www.webrtc.org/experiments/rtp-hdrext/abs-send-time";
    static constexpr const char* kVideoOrientation = "video-orientation";
    static constexpr const char* kPlayoutDelay = "http://www.webrtc.org/experiments/rtp-hdrext/playout-delay";
    static constexpr const char* kOriSeq = "ori-seq";
    static constexpr const char* kExtMarker = "ext-marker";
    static constexpr const char* kUnknown = "Unknown";

    // The URI of the type; "Unknown" for a type without one (6 included).
    static const char* GetUri(HeaderExtensionElementDataType type) {
        switch (type) {
            case HeaderExtensionElementDataType::kAudioLevel:
                return kAudioLevel;
            case HeaderExtensionElementDataType::kTransmissionTimeOffset:
                return kTransmissionTimeOffset;
            case HeaderExtensionElementDataType::kAbsoluteSendTime:
                return kAbsoluteSendTime;
            case HeaderExtensionElementDataType::kVideoOrientation:
                return kVideoOrientation;
            case HeaderExtensionElementDataType::kPlayoutDelay:
                return kPlayoutDelay;
            case HeaderExtensionElementDataType::kOriSeq:
                return kOriSeq;
            case HeaderExtensionElementDataType::kExtMarker:
                return kExtMarker;
            case HeaderExtensionElementDataType::kWithoutSdpUri:
                break;
        }
        return kUnknown;
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
