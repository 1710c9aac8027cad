#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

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
    constexpr bool operator<(const RtpSsrc& other) const { return value_ < other.value_; }
    constexpr bool operator==(uint32_t other) const { return value_ == other; }
    constexpr bool operator!=(uint32_t other) const { return value_ != other; }
    constexpr bool operator<(uint32_t other) const { return value_ < other; }

private:
    uint32_t value_ = 0;
};

inline std::ostream& operator<<(std::ostream& stream, const RtpSsrc& ssrc) {
    return stream << ssrc.GetValue();
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin

namespace std {
template <>
struct hash<tavrin::protocol::rtp::parsing::RtpSsrc> {
    size_t operator()(const tavrin::protocol::rtp::parsing::RtpSsrc& ssrc) const noexcept {
        return std::hash<uint32_t>()(ssrc.GetValue());
    }
};
}  // namespace std
