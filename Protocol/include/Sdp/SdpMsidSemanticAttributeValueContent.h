#pragma once

#include <boost/container/small_vector.hpp>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of an msid-semantic line: a semantic token and the stream identifiers it covers.
struct SdpMsidSemanticAttributeValueContent {
    // A browser names one stream, or none: held in place.
    using MsidListType = boost::container::small_vector<std::string, 1>;

    std::string MsidSemantic;
    MsidListType MsidList;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
