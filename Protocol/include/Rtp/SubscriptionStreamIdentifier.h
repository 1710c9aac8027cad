#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// Names one subscription of a stream; drawn from the same counter as stream identifiers, so the two never coincide.
class SubscriptionStreamIdentifier {
public:
    constexpr SubscriptionStreamIdentifier() = default;
    constexpr explicit SubscriptionStreamIdentifier(uint32_t value) : value_(value) {}

    constexpr uint32_t GetValue() const { return value_; }

    friend constexpr bool operator==(SubscriptionStreamIdentifier a, SubscriptionStreamIdentifier b) {
        return a.value_ == b.value_;
    }
    friend constexpr bool operator!=(SubscriptionStreamIdentifier a, SubscriptionStreamIdentifier b) {
        return a.value_ != b.value_;
    }
    friend constexpr bool operator<(SubscriptionStreamIdentifier a, SubscriptionStreamIdentifier b) {
        return a.value_ < b.value_;
    }

private:
    uint32_t value_ = 0;
};

inline std::ostream& operator<<(std::ostream& stream, SubscriptionStreamIdentifier identifier) {
    return stream << identifier.GetValue();
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin

namespace std {
template <>
struct hash<tavrin::protocol::rtp::SubscriptionStreamIdentifier> {
    size_t operator()(tavrin::protocol::rtp::SubscriptionStreamIdentifier identifier) const noexcept {
        return std::hash<uint32_t>()(identifier.GetValue());
    }
};
}  // namespace std
