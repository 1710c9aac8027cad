#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"
#include "Protocol/Sdp/SdpAttributeValueType.h"

#include <memory>
#include <string_view>

namespace tavrin {
namespace protocol {
namespace sdp {

// Reads the text of an a= line after the attribute name and its colon (empty when the line has no
// colon), without the line end. Never throws on bad text: false, and *result left as it was.
class ISdpAttributeValueReader {
public:
    virtual ~ISdpAttributeValueReader() = default;

    virtual bool TryRead(SdpAttributeValueType type, std::string_view value,
                         std::shared_ptr<ISdpAttributeValue>* result) const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
