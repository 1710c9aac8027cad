#include "Protocol/Rtcp/Parsing/RtcpTavrinDecimal.h"

#include "Common/System/Checks.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

float FloatOf(uint64_t bits) {
    const auto narrow = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &narrow, sizeof(value));
    return value;
}

double DoubleOf(uint64_t bits) {
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace

RtcpTavrinDecimal::RtcpTavrinDecimal(uint64_t bits, RtcpTavrinValueType type)
    : bits_(type == RtcpTavrinValueType::Float ? bits & 0xffffffffu : bits),
      value_(type == RtcpTavrinValueType::Float ? double{FloatOf(bits_)} : DoubleOf(bits_)),
      type_(type),
      size_(GetStaticSizeFromType(type)) {}

uint8_t RtcpTavrinDecimal::GetStaticSizeFromType(const RtcpTavrinValueType& type) {
    switch (type) {
        case RtcpTavrinValueType::Float:
            return 4;
        case RtcpTavrinValueType::Double:
            return 8;
        default:
            TAVRIN_FAIL("Unknown decimal type: [" << type << "]");
    }
}

std::string RtcpTavrinDecimal::GetValueAsString() const {
    if (std::isnan(value_) || std::isinf(value_)) {
        return std::string(std::signbit(value_) ? "-" : "") + (std::isnan(value_) ? "nan" : "inf");
    }
    char text[40];
    if (type_ == RtcpTavrinValueType::Float) {
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(static_cast<float>(value_)));
    } else {
        std::snprintf(text, sizeof(text), "%.17g", value_);
    }
    return text;
}

bool RtcpTavrinDecimal::operator==(const IRtcpTavrinValue& other) const {
    const auto* same = dynamic_cast<const RtcpTavrinDecimal*>(&other);
    return same != nullptr && same->value_ == value_;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
