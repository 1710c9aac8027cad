#pragma once

#include "Pipeline/MediaType.h"
#include "Protocol/Sdp/SdpMediaValueType.h"

namespace tavrin {
namespace protocol {
namespace rtp {

// The pipeline media type of an SDP media type of the same name; false for unknown.
inline bool TryGetPipelineMediaType(sdp::SdpMediaValueType type, pipeline::MediaType* mediaType) {
    switch (type) {
        case sdp::SdpMediaValueType::kAudio:
            *mediaType = pipeline::MediaType::kAudio;
            return true;
        case sdp::SdpMediaValueType::kVideo:
            *mediaType = pipeline::MediaType::kVideo;
            return true;
        case sdp::SdpMediaValueType::kText:
            *mediaType = pipeline::MediaType::kText;
            return true;
        case sdp::SdpMediaValueType::kApplication:
            *mediaType = pipeline::MediaType::kApplication;
            return true;
        case sdp::SdpMediaValueType::kMessage:
            *mediaType = pipeline::MediaType::kMessage;
            return true;
        default:
            return false;
    }
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
