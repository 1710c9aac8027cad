#pragma once

#include "Protocol/Sdp/ISdpLineValue.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

// A line of any letter other than a, b, c and m (v, o, s, t and the rest), kept as its text.
class SdpUnknownLineValue final : public ISdpLineValue {
public:
    SdpUnknownLineValue(SdpLineValueType type, std::string value);

    const std::string& GetValue() const { return value_; }

    // A k= line carries an encryption key: its printer writes "***" in place of the text.
    void Print(std::ostream* stream) const override;
    SdpLineValueType GetType() const override { return type_; }
    bool CanBeSessionLevel() const override { return true; }
    bool CanBeMediaLevel() const override { return true; }
    bool KeyEquals(const ISdpLineValue& other) const override;
    std::size_t KeyHash() const override;

private:
    const SdpLineValueType type_;
    const std::string value_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
