#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// Names one RTP stream inside the process: its origin, its core and all its subscriptions share it.
class StreamIdentifier {
public:
    constexpr StreamIdentifier() = default;
    constexpr explicit StreamIdentifier(uint32_t value) : value_(value) {}

    constexpr uint32_t GetValue() const { return value_; }

    friend constexpr bool operator==(StreamIdentifier a, StreamIdentifier b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(StreamIdentifier a, StreamIdentifier b) { return a.value_ != b.value_; }
    friend constexpr bool operator<(StreamIdentifier a, StreamIdentifier b) { return a.value_ < b.value_; }

private:
    uint32_t value_ = 0;
};

inline std::ostream& operator<<(std::ostream& stream, StreamIdentifier identifier) {
    return stream << identifier.GetValue();
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin

namespace std {
template <>
struct hash<tavrin::protocol::rtp::StreamIdentifier> {
    size_t operator()(tavrin::protocol::rtp::StreamIdentifier identifier) const noexcept {
        return std::hash<uint32_t>()(identifier.GetValue());
    }
};
}  // namespace std
