#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>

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

inline std::ostream& operator<<(std::ostream& stream, const Identifier& identifier) {
    return stream << identifier.GetValue();
}

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin

namespace std {
template <>
struct hash<tavrin::media::stream::transcoder::Identifier> {
    size_t operator()(const tavrin::media::stream::transcoder::Identifier& identifier) const {
        return hash<uint32_t>()(identifier.GetValue());
    }
};
}  // namespace std
