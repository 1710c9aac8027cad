#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTavrinValue.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Characters, one byte each, zero bytes included; the block's value length gives their number.
class RtcpTavrinString final : public IRtcpTavrinValue {
public:
    explicit RtcpTavrinString(std::string value) : value_(std::move(value)) {}

    void Print(std::ostream* stream) const override { *stream << value_; }
    std::string GetValueAsString() const override { return value_; }
    size_t GetSize() const override { return value_.size(); }
    bool operator==(const IRtcpTavrinValue& other) const override;
    const std::string& GetValue() const { return value_; }

private:
    const std::string value_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
