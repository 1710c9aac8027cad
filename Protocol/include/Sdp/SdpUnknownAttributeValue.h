#pragma once

#include "Protocol/Sdp/ISdpAttributeValue.h"

#include <boost/optional.hpp>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// The value of an a= line without a codec of its own (flags such as rtcp-mux or sendrecv, raw texts
// such as maxptime, and every attribute whose name the system does not know), kept as text.
class SdpUnknownAttributeValue final : public ISdpAttributeValue {
public:
    SdpUnknownAttributeValue(SdpAttributeValueType type, boost::optional<std::string> value);

    const boost::optional<std::string>& GetValue() const { return value_; }

    void Print(std::ostream* stream) const override;
    SdpAttributeValueType GetAttributeType() const override { return type_; }
    // True only for a present, non-empty text.
    bool HasValue() const override;
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    // The text alone; the line adds the type and, for unknown names, the name.
    bool KeyEquals(const ISdpAttributeValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpAttributeValueType type_;
    const boost::optional<std::string> value_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
