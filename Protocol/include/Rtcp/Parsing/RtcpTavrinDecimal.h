#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTavrinValue.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinValueType.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// A Float or Double, kept as its wire bit pattern (so a signalling NaN writes back as it came) and as
// the number it holds, a Float widened to double.
class RtcpTavrinDecimal final : public IRtcpTavrinValue {
public:
    // The IEEE 754 pattern in the low 32 bits for a Float, all 64 for a Double; throws for another type.
    RtcpTavrinDecimal(uint64_t bits, RtcpTavrinValueType type);

    // 4 or 8; throws for a type of another class.
    static uint8_t GetStaticSizeFromType(const RtcpTavrinValueType& type);

    void Print(std::ostream* stream) const override { *stream << value_; }
    // %.17g for a Double, %.9g for a Float; nan and inf with their sign.
    std::string GetValueAsString() const override;
    size_t GetSize() const override { return size_; }
    // Equal as doubles: a NaN equals nothing, +0 equals -0.
    bool operator==(const IRtcpTavrinValue& other) const override;
    double GetValue() const { return value_; }
    RtcpTavrinValueType GetType() const { return type_; }
    uint64_t GetBits() const { return bits_; }

private:
    const uint64_t bits_;
    const double value_;
    const RtcpTavrinValueType type_;
    const uint8_t size_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
