#pragma once

#include <boost/container/flat_set.hpp>
#include <boost/container/small_vector.hpp>

#include <functional>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of a group line: a semantics and identification tags. TagSet holds exactly the
// distinct members of Tags.
struct SdpGroupAttributeValueContent {
    // Sorted in place: a bundle of up to four sections takes no allocation of its own.
    using TagSetType =
        boost::container::flat_set<std::string, std::less<std::string>, boost::container::small_vector<std::string, 4>>;

    std::string Semantic;
    TagSetType TagSet;
    std::vector<std::string> Tags;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
