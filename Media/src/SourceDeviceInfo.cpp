#include "Media/SourceDeviceInfo.h"

namespace tavrin {
namespace media {
namespace {

constexpr uint64_t kMultiplier = 0xC6A4A7935BD1E995ULL;

uint64_t Combine(uint64_t hash, uint64_t value) {
    value *= kMultiplier;
    value ^= value >> 47;
    value *= kMultiplier;
    hash ^= value;
    hash *= kMultiplier;
    return hash + 0xE6546B64ULL;
}

}  // namespace

std::size_t SourceDeviceInfo::HashOfId(const std::string& id) {
    uint64_t hash = 0;
    for (const char c : id) {
        hash = Combine(hash, static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(c))));
    }
    return static_cast<std::size_t>(Combine(0, hash));
}

void SourceDeviceInfo::Print(std::ostream* stream) const {
    *stream << "SourceDeviceInfo[Name=" << name_ << ",Id=" << id_ << ",Hash=" << static_cast<uint64_t>(hash_)
            << ",MediaType=" << mediaType_ << ",DeviceType=" << deviceType_ << ",FacingMode=" << facingMode_
            << ",Location=" << location_ << "]";
}

}  // namespace media
}  // namespace tavrin
