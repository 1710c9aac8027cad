#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

// The synchronisation source of an RTP stream (RFC 3550 section 5.1).
class RtpSsrc {
public:
    constexpr RtpSsrc() = default;
    constexpr explicit RtpSsrc(uint32_t value) : value_(value) {}

    constexpr uint32_t GetValue() const { return value_; }

    constexpr bool operator==(const RtpSsrc& other) const { return value_ == other.value_; }
    constexpr bool operator!=(const RtpSsrc& other) const { return value_ != other.value_; }

private:
    uint32_t value_ = 0;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
