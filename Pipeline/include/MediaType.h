/*
 * Gives each kind of payload a one-byte number and a stream operator that writes its name.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {

// The kind of a payload.
enum class MediaType : uint8_t {
    kAudio = 0,
    kVideo = 1,
    kText = 2,
    kApplication = 3,
    kMessage = 4,
    // From here the numbers run up to the top of the byte, which leaves 5 to 248 without a name. A
    // fresh PayloadBuilder starts with kUndefined.
    kAdMarker = 249,
    kRtcp = 250,
    kSrtcp = 251,
    kRtp = 252,
    kSrtp = 253,
    kControl = 254,
    kUndefined = 255,
};

inline std::ostream& operator<<(std::ostream& stream, MediaType value) {
    switch (value) {
        case MediaType::kAudio:
            return stream << "audio";
        case MediaType::kVideo:
            return stream << "video";
        case MediaType::kText:
            return stream << "text";
        case MediaType::kApplication:
            return stream << "application";
        case MediaType::kMessage:
            return stream << "message";
        case MediaType::kAdMarker:
            return stream << "adMarker";
        case MediaType::kRtcp:
            return stream << "RTCP";
        case MediaType::kSrtcp:
            return stream << "SRTCP";
        case MediaType::kRtp:
            return stream << "RTP";
        case MediaType::kSrtp:
            return stream << "SRTP";
        case MediaType::kControl:
            return stream << "control";
        case MediaType::kUndefined:
            return stream << "undefined";
    }
    // Reached by a number without a name: 7 ends in "=7]". The cast matters, because a stream
    // writes a uint8_t as a character and not as a number.
    return stream << "[Unknown tavrin::pipeline::MediaType=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace pipeline
}  // namespace tavrin
