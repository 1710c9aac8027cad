/*
 * Prints the settings of a bitrate strategy value for diagnostics and compares two values by key.
 */
#include "Protocol/Sdp/SdpXBitRateStrategyAttributeValue.h"

#include <ostream>

namespace tavrin {
namespace protocol {
namespace sdp {

void SdpXBitRateStrategyAttributeValue::Print(std::ostream* stream) const {
    *stream << "SdpXBitRateStrategyAttributeValue[";
    const char* separator = "";
    for (const auto& pair : content_.KeyValuePairs) {
        *stream << separator << pair.first << "=" << pair.second;
        separator = ", ";
    }
    *stream << "]";
}

// Only the strategy decides: two values with the same strategy and different settings have equal
// keys, and another attribute class never matches.
bool SdpXBitRateStrategyAttributeValue::KeyEquals(const ISdpAttributeValue& other) const {
    const auto* strategy = dynamic_cast<const SdpXBitRateStrategyAttributeValue*>(&other);
    return strategy != nullptr && content_.attributeKey == strategy->content_.attributeKey;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
