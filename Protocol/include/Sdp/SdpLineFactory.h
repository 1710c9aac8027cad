#pragma once

#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpAttributeLineValueContent.h"
#include "Protocol/Sdp/SdpLineValueType.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// Wraps values into lines.
class SdpLineFactory {
public:
    // The value is shared, not copied.
    std::shared_ptr<SdpAttributeLineValue> CreateSdpAttributeLineValue(
        const SdpAttributeLineValueContent& content) const;
    // The same line, taking the content's value and name instead of copying them.
    std::shared_ptr<SdpAttributeLineValue> CreateSdpAttributeLineValue(SdpAttributeLineValueContent&& content) const;
    // A line written as the letter, "=" and the text.
    std::shared_ptr<ISdpLineValue> CreateSdpUnknownLineValue(SdpLineValueType type, const std::string& text) const;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
