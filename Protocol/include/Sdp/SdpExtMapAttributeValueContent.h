#pragma once

#include "Protocol/Sdp/HeaderExtensionElementDataType.h"

#include <boost/optional.hpp>

#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

// The content of an extmap line: a local number for an RTP header extension named by a URI.
struct SdpExtMapAttributeValueContent {
    SdpExtMapAttributeValueContent(HeaderExtensionElementId value, boost::optional<std::string> direction,
                                   std::string uri, boost::optional<std::string> extensionAttributes)
        : Value(value),
          Direction(std::move(direction)),
          URI(std::move(uri)),
          ExtensionAttributes(std::move(extensionAttributes)) {}

    HeaderExtensionElementId Value;
    boost::optional<std::string> Direction;
    std::string URI;
    boost::optional<std::string> ExtensionAttributes;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
