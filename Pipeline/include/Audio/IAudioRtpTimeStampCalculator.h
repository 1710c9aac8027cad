#pragma once

#include "Pipeline/Audio/Audio.h"

#include <cstdint>

namespace tavrin {
namespace pipeline {
namespace audio {

// A running audio RTP time stamp counted in samples, modulo 2^64.
class IAudioRtpTimeStampCalculator {
public:
    virtual ~IAudioRtpTimeStampCalculator() = default;

    virtual IAudioRtpTimeStampCalculator& IncrementBy(uint64_t sampleCount) = 0;
    virtual IAudioRtpTimeStampCalculator& IncrementBy(const Audio::Duration& duration,
                                                      const Audio::SampleRate& sampleRate) = 0;
    virtual IAudioRtpTimeStampCalculator& DecrementBy(uint64_t sampleCount) = 0;
    virtual IAudioRtpTimeStampCalculator& DecrementBy(const Audio::Duration& duration,
                                                      const Audio::SampleRate& sampleRate) = 0;
    virtual IAudioRtpTimeStampCalculator& Reset(const uint64_t& timeStamp) = 0;
    virtual uint64_t GetTimeStamp() const = 0;
    // |t - timeStamp|; the rate does not enter the result.
    virtual uint64_t GetDifferenceInNumberOfSamplesFrom(const uint64_t& timeStamp,
                                                        const Audio::SampleRate& sampleRate) const = 0;
};

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
