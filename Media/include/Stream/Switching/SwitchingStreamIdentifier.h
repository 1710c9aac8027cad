#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

// Names one switching stream of a switching stream origin manager.
class SwitchingStreamIdentifier {
public:
    explicit SwitchingStreamIdentifier(uint32_t value) : value_(value) {}

    uint32_t GetValue() const { return value_; }

    bool operator==(const SwitchingStreamIdentifier& other) const { return value_ == other.value_; }
    bool operator!=(const SwitchingStreamIdentifier& other) const { return value_ != other.value_; }

private:
    uint32_t value_;
};

inline std::ostream& operator<<(std::ostream& stream, const SwitchingStreamIdentifier& identifier) {
    return stream << identifier.GetValue();
}

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin

template <>
struct std::hash<tavrin::media::stream::switching::SwitchingStreamIdentifier> {
    size_t operator()(const tavrin::media::stream::switching::SwitchingStreamIdentifier& identifier) const noexcept {
        return std::hash<uint32_t>()(identifier.GetValue());
    }
};
