#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTavrinValue.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinValueType.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// An signed integer of type Int8, Int16, Int32 or Int64, held sign-extended to 64 bits.
class RtcpTavrinSignedInteger final : public IRtcpTavrinValue {
public:
    // Throws for a type of another class.
    RtcpTavrinSignedInteger(int64_t value, RtcpTavrinValueType type)
        : value_(value), type_(type), size_(GetStaticSizeFromType(type)) {}

    // 1, 2, 4 or 8; throws for a type of another class.
    static uint8_t GetStaticSizeFromType(const RtcpTavrinValueType& type);

    void Print(std::ostream* stream) const override { *stream << value_; }
    std::string GetValueAsString() const override { return std::to_string(value_); }
    size_t GetSize() const override { return size_; }
    bool operator==(const IRtcpTavrinValue& other) const override;
    int64_t GetValue() const { return value_; }
    RtcpTavrinValueType GetType() const { return type_; }

private:
    const int64_t value_;
    const RtcpTavrinValueType type_;
    const uint8_t size_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
