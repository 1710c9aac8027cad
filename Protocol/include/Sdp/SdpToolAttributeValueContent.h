#pragma once

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of a tool line: the software that wrote a description.
struct SdpToolAttributeValueContent {
    std::string Name;
    boost::optional<std::string> Version;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
