#pragma once

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of an x-origin-tool line: a tool on the way of a stream and its version.
struct SdpXOriginToolAttributeValueContent {
    std::string Name;
    std::string Version;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
