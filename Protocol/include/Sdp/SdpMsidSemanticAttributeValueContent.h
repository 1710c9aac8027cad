#pragma once

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of an msid-semantic line: a semantic token and the stream identifiers it covers.
struct SdpMsidSemanticAttributeValueContent {
    std::string MsidSemantic;
    std::vector<std::string> MsidList;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
