#pragma once

#include "Protocol/Sdp/SdpSsrcGroupSsrcIds.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of an ssrc-group line: a semantics token (such as FID) and the grouped SSRCs.
struct SdpSsrcGroupAttributeValueContent {
    std::string Semantics;
    SdpSsrcGroupSsrcIds SsrcIds;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
