/*
 * Converts between sample counts, durations in microseconds and byte sizes of audio. The plain
 * conversions round down, so going there and back can lose a sample. Both
 * GetNumberOfSamplesAndDuration overloads avoid that by cutting the count to a multiple of a block
 * that lasts a whole number of microseconds, then checking that count and duration convert into
 * each other.
 */
#include "Pipeline/Audio/Audio.h"

#include "Common/System/Checks.h"

#include <cmath>
#include <limits>
#include <numeric>

namespace tavrin {
namespace pipeline {
namespace audio {

namespace {

constexpr uint64_t kMicrosecondsPerSecond = 1000000;

// Negative values and NaN give 0, since the negated comparison is true for both. Converting a
// double beyond the range of uint64_t is undefined, so large values are capped first.
uint64_t FloorToUnsigned(double value) {
    if (!(value > 0)) {
        return 0;
    }
    const double floored = std::floor(value);
    return floored >= 18446744073709551615.0 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(floored);
}

// A block of 0, which a zero sample rate yields, leaves the count as it is instead of dividing by
// zero.
uint64_t RoundDownToBlocks(uint64_t count, uint64_t block) {
    return block == 0 ? count : (count / block) * block;
}

}  // namespace

// Bytes of one sample of one channel. Protocols not listed end in TAVRIN_FAIL instead of yielding
// a made-up size.
uint64_t Audio::GetSampleTypeSizeInBytes(const MediaProtocol& protocol) {
    switch (protocol) {
        case MediaProtocol::kPcm:
        case MediaProtocol::kPcmD:
            return 2;
        case MediaProtocol::kPcmFloat:
        case MediaProtocol::kPcmFloatD:
            return 4;
        case MediaProtocol::kPcmu:
        case MediaProtocol::kPcma:
            return 1;
        default:
            break;
    }
    TAVRIN_FAIL("Cannot determine the size of type [" << protocol << "]");
}

uint64_t Audio::GetNumberOfSamplesPositive(const Duration& duration, const SampleRate& sampleRate) {
    if (duration.count() < 0) {
        TAVRIN_DEBUG_ASSERT(false, "Expected a non-negative duration, but got ["
                                       << duration.count() << "us]. Sample rate was [" << sampleRate.value() << "Hz]");
        return 0;
    }
    // The product is formed in double because it could overflow 64 bits as an integer. 10000 us at
    // 44100 Hz gives 441 samples.
    return FloorToUnsigned(static_cast<double>(duration.count()) * static_cast<double>(sampleRate.value()) / 1000000.0);
}

// Rounds down to whole microseconds: one sample at 48000 Hz lasts 20.83 us and gives 20, which
// converts back to 0 samples. A zero rate gives a zero duration.
Audio::Duration Audio::GetDuration(uint64_t sampleCount, const SampleRate& sampleRate) {
    if (sampleRate.value() == 0) {
        return Duration(0);
    }
    const double microseconds =
        std::floor(static_cast<double>(sampleCount) * 1000000.0 / static_cast<double>(sampleRate.value()));
    // The literal rounds up to 2^63 as a double, so every value that passes this test fits into
    // int64_t.
    if (microseconds >= 9223372036854775807.0) {
        return Duration::max();
    }
    return Duration(static_cast<int64_t>(microseconds));
}

// At 44100 Hz the divisor is 100 and the result 441 samples, exactly 10000 us; at 48000 Hz it is 6
// samples, or 125 us. A zero rate has divisor 1000000, so the division is valid and the result is
// 0.
uint64_t Audio::GetMinimumSampleCountThatConvertsToAWholeNumberDuration(const SampleRate& sampleRate) {
    const uint64_t rate = sampleRate.value();
    const uint64_t divisor = std::gcd(rate, kMicrosecondsPerSecond);
    const uint64_t multiple = rate / divisor;  // the LCM of rate and one second, divided by one second
    if (multiple == 0) {
        TAVRIN_DEBUG_ASSERT(
            false, "Trying to find the LCM of sampleRate [" << rate << "Hz] and kOneSecondInMediaDuration returned 0");
        return 0;
    }
    return multiple;
}

// 25000 us at 44100 Hz is 1102 samples, cut to two blocks of 441, so the outputs are 882 samples
// and 20000 us.
void Audio::GetNumberOfSamplesAndDuration(const Duration& duration, const SampleRate& sampleRate, uint64_t* sampleCount,
                                          Duration* outputDuration) {
    const uint64_t block = GetMinimumSampleCountThatConvertsToAWholeNumberDuration(sampleRate);
    const uint64_t count = RoundDownToBlocks(GetNumberOfSamplesPositive(duration, sampleRate), block);
    // If not even one block fits, the count is 0 and the given duration is handed back unchanged.
    const Duration result = count > 0 ? GetDuration(count, sampleRate) : duration;
    // A negative result counts as 0 samples here, as GetNumberOfSamplesPositive would assert on it
    // again.
    const bool consistent = (result.count() < 0 ? 0 : GetNumberOfSamplesPositive(result, sampleRate)) == count &&
                            GetDuration(count, sampleRate) == result;
    TAVRIN_DEBUG_ASSERT(consistent, "Given duration ["
                                        << duration.count() << "us], and sampleRate[" << sampleRate.value()
                                        << "Hz], we expect to be able to calculate consistent sampleCount[" << count
                                        << "], and duration [" << result.count() << "us]");
    *sampleCount = count;
    *outputDuration = result;
}

// Same rounding, starting from a count: 1000 samples at 44100 Hz become 882 and 20000 us. Both
// overloads write their outputs last, so an output may point at the variable passed as input.
void Audio::GetNumberOfSamplesAndDuration(const uint64_t& sampleCount, const SampleRate& sampleRate,
                                          uint64_t* outputSampleCount, Duration* outputDuration) {
    const uint64_t block = GetMinimumSampleCountThatConvertsToAWholeNumberDuration(sampleRate);
    const uint64_t count = RoundDownToBlocks(sampleCount, block);
    const Duration result = GetDuration(count, sampleRate);
    const bool consistent = GetNumberOfSamplesPositive(result, sampleRate) == count;
    TAVRIN_DEBUG_ASSERT(consistent, "Given sampleCount["
                                        << sampleCount << "], and sampleRate[" << sampleRate.value()
                                        << "Hz], we expect to be able to calculate consistent sampleCount[" << count
                                        << "], and duration [" << result.count() << "us]");
    *outputSampleCount = count;
    *outputDuration = result;
}

// Compares samples per channel: 1920 bytes of kPcm are 960 samples, or 480 for a channel value of
// 2. Integer division ignores a trailing partial sample.
bool Audio::AssertNumberOfSamples(const MediaProtocol& protocol, uint64_t dataSize, const AudioChannels& channels,
                                  const uint64_t& expectedSampleCount) {
    const uint64_t sampleSize = GetSampleTypeSizeInBytes(protocol);
    const uint64_t channelCount = static_cast<uint64_t>(channels);
    // Zero channels count as zero samples, which avoids a division by zero.
    const uint64_t calculated = channelCount == 0 ? 0 : (dataSize / sampleSize) / channelCount;
    TAVRIN_DEBUG_ASSERT(calculated == expectedSampleCount,
                        "Given MediaProtocol[" << protocol << "], DataSize[" << dataSize << "], and Channels["
                                               << channels << "], we expect the sampleCount[" << expectedSampleCount
                                               << "] to be consistent. Calculated sample count is [" << calculated
                                               << "]");
    return calculated == expectedSampleCount;
}

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
