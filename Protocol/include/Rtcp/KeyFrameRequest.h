#pragma once

#include <boost/optional.hpp>

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtcp {

// A subscriber asks the publisher of MediaSsrc for a key frame.
struct KeyFrameRequest {
    boost::optional<uint32_t> SenderSsrc;  // absent when unknown
    uint32_t MediaSsrc = 0;
};

inline bool operator==(const KeyFrameRequest& a, const KeyFrameRequest& b) {
    return a.SenderSsrc == b.SenderSsrc && a.MediaSsrc == b.MediaSsrc;
}

inline std::ostream& operator<<(std::ostream& stream, const KeyFrameRequest& request) {
    stream << "KeyFrameRequest[SenderSsrc=";
    if (request.SenderSsrc) {
        stream << *request.SenderSsrc;
    } else {
        stream << "N/A";
    }
    return stream << ", MediaSsrc=" << request.MediaSsrc << "]";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
