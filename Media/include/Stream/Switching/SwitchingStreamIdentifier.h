#pragma once

#include <cstdint>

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

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
