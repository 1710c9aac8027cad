#pragma once

#include <cstdint>

namespace tavrin {
namespace media {

// Names one composition of a composition manager.
class CompositionIdentifier {
public:
    explicit CompositionIdentifier(uint32_t value) : value_(value) {}

    uint32_t GetValue() const { return value_; }

    bool operator==(const CompositionIdentifier& other) const { return value_ == other.value_; }
    bool operator!=(const CompositionIdentifier& other) const { return value_ != other.value_; }

private:
    uint32_t value_;
};

}  // namespace media
}  // namespace tavrin
