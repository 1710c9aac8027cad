#include "Common/Network/SocketId.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace network {
namespace {

// The 64-bit combining step of boost::hash_combine as of Boost 1.78 (MurmurHash2's mix). Written
// out because newer Boost versions combine differently, and the hash of a socket identity must not
// change with the Boost version.
uint64_t HashCombine(uint64_t seed, uint64_t value) {
    constexpr uint64_t kMultiplier = 0xc6a4a7935bd1e995ULL;
    constexpr int kShift = 47;
    value *= kMultiplier;
    value ^= value >> kShift;
    value *= kMultiplier;
    seed ^= value;
    seed *= kMultiplier;
    seed += 0xe6546b64;
    return seed;
}

// A field's own hash: its value combined into seed 0.
uint64_t HashField(uint64_t value) {
    return HashCombine(0, value);
}

}  // namespace

size_t SocketId::Hash() const {
    uint64_t seed = 0;
    seed = HashCombine(seed, HashField(static_cast<uint16_t>(protocolType_)));
    seed = HashCombine(seed, HashField(port_.GetValue()));
    return static_cast<size_t>(seed);
}

void SocketId::Print(std::ostream* stream) const {
    *stream << "SocketId[type=" << protocolType_ << ", port=" << port_ << "]";
}

}  // namespace network
}  // namespace tavrin
