#pragma once

#include <string>

namespace tavrin {
namespace testbackend {

// Narrows the video sections of a session description to one codec, as a backend that accepts only that
// codec offers: the payload types of the other video codecs (VP8, VP9, H264) leave the media line with
// their rtpmap, fmtp and rtcp-fb lines; redundancy and FEC formats stay.
class OfferedVideoCodec {
public:
    // `codec` is the encoding name ("H264", "VP8"; any case). Throws when a video section lists no
    // payload type of that codec. Lines keep their ends.
    static std::string Narrow(const std::string& sdp, const std::string& codec);
};

}  // namespace testbackend
}  // namespace tavrin
