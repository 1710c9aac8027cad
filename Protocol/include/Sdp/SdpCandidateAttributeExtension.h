#pragma once

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// A name/value pair that follows the standard fields of a candidate, such as "generation" "0".
struct SdpCandidateAttributeExtension {
    std::string Name;
    std::string Value;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
