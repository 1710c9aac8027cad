#pragma once

#include <cstdint>

namespace tavrin {
namespace media {
namespace stream {
namespace transcoder {

// Names one transcoder of a transcoder manager.
class Identifier {
public:
    explicit Identifier(uint32_t value) : value_(value) {}

    uint32_t GetValue() const { return value_; }

    bool operator==(const Identifier& other) const { return value_ == other.value_; }
    bool operator!=(const Identifier& other) const { return value_ != other.value_; }

private:
    uint32_t value_;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
