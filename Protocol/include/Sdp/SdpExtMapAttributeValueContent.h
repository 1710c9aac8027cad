#pragma once

#include "Protocol/Sdp/HeaderExtensionElementDataType.h"

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of an extmap line: a local number for an RTP header extension named by a URI.
struct SdpExtMapAttributeValueContent {
    SdpExtMapAttributeValueContent(HeaderExtensionElementId value, const boost::optional<std::string>& direction,
                                   const std::string& uri, const boost::optional<std::string>& extensionAttributes)
        : Value(value), Direction(direction), URI(uri), ExtensionAttributes(extensionAttributes) {}

    HeaderExtensionElementId Value;
    boost::optional<std::string> Direction;
    std::string URI;
    boost::optional<std::string> ExtensionAttributes;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
