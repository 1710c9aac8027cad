#pragma once

#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"

#include <chrono>
#include <cstdint>

#include <boost/units/quantity.hpp>
#include <boost/units/systems/si/frequency.hpp>

namespace tavrin {
namespace pipeline {
namespace audio {

// The rules every audio stage shares: samples in a stretch of time, the duration of samples, bytes per
// sample. A sample is one sample per channel. Partial samples and microseconds are always dropped.
class Audio {
public:
    using Duration = std::chrono::microseconds;
    // Whole hertz.
    using SampleRate = boost::units::quantity<boost::units::si::frequency, uint64_t>;

    static constexpr Duration kOneSecondInMediaDuration{1000000};

    static SampleRate Hertz(uint64_t value) { return SampleRate::from_value(value); }

    // Throws TavrinException for a protocol that is not a PCM format.
    static uint64_t GetSampleTypeSizeInBytes(const MediaProtocol& protocol);

    // floor(duration x rate); a negative duration is reported and gives 0.
    static uint64_t GetNumberOfSamplesPositive(const Duration& duration, const SampleRate& sampleRate);

    // The samples in the duration, rounded down to whole-microsecond blocks, and their duration (the
    // input duration when no whole block fits).
    static void GetNumberOfSamplesAndDuration(const Duration& duration, const SampleRate& sampleRate,
                                              uint64_t* sampleCount, Duration* outputDuration);
    // The count rounded down to whole-microsecond blocks, and its duration.
    static void GetNumberOfSamplesAndDuration(const uint64_t& sampleCount, const SampleRate& sampleRate,
                                              uint64_t* outputSampleCount, Duration* outputDuration);

    // Whether the data holds exactly the expected number of samples (reported when not).
    static bool AssertNumberOfSamples(const MediaProtocol& protocol, uint64_t dataSize, const AudioChannels& channels,
                                      const uint64_t& expectedSampleCount);

    // The smallest count whose duration is a whole number of microseconds; 0 (reported) for a zero rate.
    static uint64_t GetMinimumSampleCountThatConvertsToAWholeNumberDuration(const SampleRate& sampleRate);

    // floor(count / rate) in microseconds; 0 for a zero rate.
    static Duration GetDuration(uint64_t sampleCount, const SampleRate& sampleRate);
};

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
