/*
 * Draws distinct integers by repeated random picks, with a 64-bit mask marking the values already
 * taken.
 */
#include "Rtp/Fec/RandomIntegerSetGenerator.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

namespace {

uint32_t SeedFromDevice() {
    std::random_device device("/dev/urandom");
    return device();
}

// MINSTD multiplies modulo 2147483647, where a state of 0 would repeat forever; a seed of 0 or
// 2147483647 therefore becomes 1.
std::minstd_rand::result_type ToState(uint32_t seed) {
    const uint32_t state = seed % 2147483647u;
    return state == 0 ? 1 : state;
}

}  // namespace

RandomIntegerSetGenerator::RandomIntegerSetGenerator(const SeedSource& seedSource)
    : engine_(ToState(seedSource ? seedSource() : SeedFromDevice())) {}

RandomIntegerSetGenerator::Set RandomIntegerSetGenerator::GenerateRandomNumberSet(uint32_t lowest, uint32_t highest,
                                                                                  size_t size) {
    // Computed in 64 bits, since the full 32-bit range would wrap to 0.
    const uint64_t range = static_cast<uint64_t>(highest) - lowest + 1;
    TAVRIN_CHECK(highest >= lowest && size <= range,
                 "Set size [" << size << "] is too large for the specified range [" << range << "]");
    // Each value is a bit position in the mask, so 63 is the largest that can be shifted to.
    TAVRIN_CHECK(size <= kMaximumSetSize && highest < 64,
                 "Set size [" << size << "] or range [" << lowest << ", " << highest << "] beyond 64 values");
    std::uniform_int_distribution<uint32_t> distribution(lowest, highest);
    Set result;
    uint64_t taken = 0;
    // Ends because the set is no larger than the range. Values stay in the order drawn, not
    // sorted.
    while (result.size() < size) {
        const uint32_t value = distribution(engine_);
        if ((taken >> value & 1) != 0) {
            continue;
        }
        taken |= uint64_t{1} << value;
        result.push_back(value);
    }
    return result;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
