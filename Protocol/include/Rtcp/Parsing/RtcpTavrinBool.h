/*
 * Holds one boolean of a key-type-value block, fixed at construction, and gives its text and its
 * size of one byte.
 */
#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTavrinValue.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

class RtcpTavrinBool final : public IRtcpTavrinValue {
public:
    explicit RtcpTavrinBool(bool value) : value_(value) {}

    // Prints 1 or 0 unless the stream has boolalpha set, unlike GetValueAsString, which gives true
    // or false.
    void Print(std::ostream* stream) const override { *stream << value_; }
    std::string GetValueAsString() const override { return value_ ? "true" : "false"; }
    size_t GetSize() const override { return 1; }
    bool operator==(const IRtcpTavrinValue& other) const override;
    bool GetValue() const { return value_; }

private:
    const bool value_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
