#pragma once

#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of a group line: a semantics and identification tags. TagSet holds exactly the
// distinct members of Tags.
struct SdpGroupAttributeValueContent {
    std::string Semantic;
    std::set<std::string> TagSet;
    std::vector<std::string> Tags;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
