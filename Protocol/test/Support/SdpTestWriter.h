#pragma once

#include "Protocol/Sdp/ISdpLineValue.h"
#include "Protocol/Sdp/Sdp.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

// Renders lines as SDP text, the way the description writers write them, so that tests can compare
// a built description with the text an RFC or a peer gives. Tests only: it knows the value
// classes the fixtures use and throws std::invalid_argument for any other.
class SdpTestWriter {
public:
    // "a=rtpmap:111 opus/48000/2", without the line end.
    static std::string WriteLine(const ISdpLineValue& line);
    // Every line of the description, session first, then section by section.
    static std::vector<std::string> WriteLines(const Sdp& sdp);
    static std::vector<std::string> WriteLines(const ISdpHasLineValue& holder);
    // The lines joined, each ended by a line feed.
    static std::string Write(const Sdp& sdp);
};

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
