#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tavrin {
namespace media {
namespace stream {

// Names one URI stream of a registry.
class UriStreamIdentifier {
public:
    explicit UriStreamIdentifier(uint32_t value) : value_(value) {}

    uint32_t GetValue() const { return value_; }

    bool operator==(const UriStreamIdentifier& other) const { return value_ == other.value_; }
    bool operator!=(const UriStreamIdentifier& other) const { return value_ != other.value_; }

private:
    uint32_t value_;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin

namespace std {
template <>
struct hash<tavrin::media::stream::UriStreamIdentifier> {
    size_t operator()(const tavrin::media::stream::UriStreamIdentifier& identifier) const {
        return std::hash<uint32_t>()(identifier.GetValue());
    }
};
}  // namespace std
