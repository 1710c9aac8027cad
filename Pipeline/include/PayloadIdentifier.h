#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

#include <boost/functional/hash.hpp>

namespace tavrin {
namespace pipeline {

// Names the stream a payload belongs to (the SSRC of an RTP stream, the identifier of a local
// source). All ones means "not set".
class PayloadIdentifier {
public:
    constexpr PayloadIdentifier() = default;
    constexpr explicit PayloadIdentifier(uint64_t value) : value_(value) {}

    constexpr uint64_t GetValue() const { return value_; }

    constexpr bool operator==(const PayloadIdentifier& other) const { return value_ == other.value_; }
    constexpr bool operator!=(const PayloadIdentifier& other) const { return value_ != other.value_; }
    constexpr bool operator<(const PayloadIdentifier& other) const { return value_ < other.value_; }

private:
    uint64_t value_ = UINT64_MAX;
};

inline std::ostream& operator<<(std::ostream& stream, const PayloadIdentifier& identifier) {
    return stream << identifier.GetValue();
}

inline size_t hash_value(const PayloadIdentifier& identifier) {
    size_t seed = 0;
    boost::hash_combine(seed, identifier.GetValue());
    return seed;
}

}  // namespace pipeline
}  // namespace tavrin

namespace std {
template <>
struct hash<tavrin::pipeline::PayloadIdentifier> {
    size_t operator()(const tavrin::pipeline::PayloadIdentifier& identifier) const {
        return tavrin::pipeline::hash_value(identifier);
    }
};
}  // namespace std
