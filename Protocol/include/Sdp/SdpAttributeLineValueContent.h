#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// What an attribute line is made of.
struct SdpAttributeLineValueContent {
    SdpAttributeValueType AttributeType = SdpAttributeValueType::kUnknownAttribute;
    std::shared_ptr<ISdpAttributeValue> AttributeValue;
    // The name of an attribute that the attribute table does not know, exactly as written.
    boost::optional<std::string> UnknownAttributeDescription;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
