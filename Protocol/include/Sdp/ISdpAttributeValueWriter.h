#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// Appends the text that follows an attribute's name and colon. False when the value cannot be
// written (another class, or a field without a text form); *text may then hold a part of it.
class ISdpAttributeValueWriter {
public:
    virtual ~ISdpAttributeValueWriter() = default;

    virtual bool TryWrite(const ISdpAttributeValue& value, std::string* text) const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
