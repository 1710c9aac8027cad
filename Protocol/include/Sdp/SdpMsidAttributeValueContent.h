#pragma once

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of an msid line: the media stream a section belongs to.
struct SdpMsidAttributeValueContent {
    std::string Msid;
    boost::optional<std::string> MsidAppData;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
