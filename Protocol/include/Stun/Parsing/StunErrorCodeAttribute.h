#pragma once

#include "Protocol/Stun/Parsing/IStunAttribute.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {

// ERROR-CODE (RFC 5389, section 15.6): why a request failed.
//
//    0                   1                   2                   3
//    0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |           Reserved, should be 0         |Class|     Number    |
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//   |      Reason Phrase (variable)                                ..
//   +-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+-+
//
// The 16 bits before the class byte are kept and written back as read; the class is the whole third
// byte. The error code is class x 100 + number.
class StunErrorCodeAttribute final : public IStunAttribute {
public:
    static constexpr char kClassName[] = "StunErrorCodeAttribute";
    static constexpr size_t kFixedSize = 4;

    StunErrorCodeAttribute(uint16_t reserved, uint8_t errorClass, uint8_t errorNumber, std::string errorMessage)
        : reserved_(reserved),
          errorClass_(errorClass),
          errorNumber_(errorNumber),
          errorMessage_(std::move(errorMessage)) {}

    uint16_t GetReserved() const { return reserved_; }
    uint8_t GetErrorClass() const { return errorClass_; }
    uint8_t GetErrorNumber() const { return errorNumber_; }
    uint16_t GetErrorCode() const { return static_cast<uint16_t>(errorClass_ * 100 + errorNumber_); }
    const std::string& GetErrorMessage() const { return errorMessage_; }

    // "StunErrorCodeAttribute[ErrorCode=401, ErrorMessage=Unauthorized]"
    void Print(std::ostream* stream) const override;
    StunAttributeType GetAttributeType() const override { return StunAttributeType::kErrorCode; }
    size_t GetSize() const override { return kFixedSize + errorMessage_.size(); }

private:
    const uint16_t reserved_;
    const uint8_t errorClass_;
    const uint8_t errorNumber_;
    const std::string errorMessage_;
};

}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
