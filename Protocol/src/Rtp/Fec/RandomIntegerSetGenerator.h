#pragma once

#include "Common/System/Checks.h"

#include <cstdint>
#include <functional>
#include <random>

#include <boost/container/static_vector.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Draws sets of distinct small integers (FEC indices). The engine is MINSTD, seeded once from the
// source given (by default the system's random device), so tests can fix the stream. Masks need no
// unpredictability, only independence between streams.
class RandomIntegerSetGenerator {
public:
    static constexpr size_t kMaximumSetSize = 64;
    using SeedSource = std::function<uint32_t()>;
    using Set = boost::container::static_vector<uint32_t, kMaximumSetSize>;

    explicit RandomIntegerSetGenerator(const SeedSource& seedSource = SeedSource());

    // `size` distinct values in [lowest, highest]; a set larger than the range, or than 64 values, or
    // a range reaching past 63, fails a throwing check.
    Set GenerateRandomNumberSet(uint32_t lowest, uint32_t highest, size_t size);

private:
    std::minstd_rand engine_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
