#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTavrinValue.h"

#include <cstdint>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The bytes of a value of a type this system does not know, written back as they came.
class RtcpTavrinUnknownValue final : public IRtcpTavrinValue {
public:
    explicit RtcpTavrinUnknownValue(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    void Print(std::ostream* stream) const override;
    // The bytes in hex, after a throttled warning that the type has no text.
    std::string GetValueAsString() const override;
    size_t GetSize() const override { return bytes_.size(); }
    bool operator==(const IRtcpTavrinValue& other) const override;
    const std::vector<uint8_t>& GetBytes() const { return bytes_; }

private:
    std::string Hex() const;

    const std::vector<uint8_t> bytes_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
