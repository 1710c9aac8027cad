#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

namespace tavrin {
namespace network {

// A port number in host byte order; totally ordered against ports and plain 16-bit numbers.
class Port {
public:
    constexpr explicit Port(uint16_t value) : value_(value) {}

    constexpr uint16_t GetValue() const { return value_; }

    friend constexpr bool operator==(Port a, Port b) { return a.value_ == b.value_; }
    friend constexpr bool operator!=(Port a, Port b) { return a.value_ != b.value_; }
    friend constexpr bool operator<(Port a, Port b) { return a.value_ < b.value_; }
    friend constexpr bool operator<=(Port a, Port b) { return a.value_ <= b.value_; }
    friend constexpr bool operator>(Port a, Port b) { return a.value_ > b.value_; }
    friend constexpr bool operator>=(Port a, Port b) { return a.value_ >= b.value_; }

    friend constexpr bool operator==(Port a, uint16_t b) { return a.value_ == b; }
    friend constexpr bool operator!=(Port a, uint16_t b) { return a.value_ != b; }
    friend constexpr bool operator<(Port a, uint16_t b) { return a.value_ < b; }
    friend constexpr bool operator<=(Port a, uint16_t b) { return a.value_ <= b; }
    friend constexpr bool operator>(Port a, uint16_t b) { return a.value_ > b; }
    friend constexpr bool operator>=(Port a, uint16_t b) { return a.value_ >= b; }

    friend constexpr bool operator==(uint16_t a, Port b) { return a == b.value_; }
    friend constexpr bool operator!=(uint16_t a, Port b) { return a != b.value_; }
    friend constexpr bool operator<(uint16_t a, Port b) { return a < b.value_; }
    friend constexpr bool operator<=(uint16_t a, Port b) { return a <= b.value_; }
    friend constexpr bool operator>(uint16_t a, Port b) { return a > b.value_; }
    friend constexpr bool operator>=(uint16_t a, Port b) { return a >= b.value_; }

private:
    uint16_t value_;
};

inline std::ostream& operator<<(std::ostream& stream, Port port) {
    return stream << static_cast<unsigned>(port.GetValue());
}

}  // namespace network
}  // namespace tavrin

template <>
struct std::hash<tavrin::network::Port> {
    size_t operator()(tavrin::network::Port port) const noexcept { return port.GetValue(); }
};
