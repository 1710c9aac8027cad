#pragma once

#include "Pipeline/Audio/IAudioRtpTimeStampCalculator.h"

namespace tavrin {
namespace pipeline {
namespace audio {

// Keeps the running time stamp in 64 bits; whoever writes it into a packet takes the low 32 bits.
class AudioRtpTimeStampCalculator : public IAudioRtpTimeStampCalculator {
public:
    IAudioRtpTimeStampCalculator& IncrementBy(uint64_t sampleCount) override;
    IAudioRtpTimeStampCalculator& IncrementBy(const Audio::Duration& duration,
                                              const Audio::SampleRate& sampleRate) override;
    IAudioRtpTimeStampCalculator& DecrementBy(uint64_t sampleCount) override;
    IAudioRtpTimeStampCalculator& DecrementBy(const Audio::Duration& duration,
                                              const Audio::SampleRate& sampleRate) override;
    IAudioRtpTimeStampCalculator& Reset(const uint64_t& timeStamp) override;
    uint64_t GetTimeStamp() const override { return timeStamp_; }
    uint64_t GetDifferenceInNumberOfSamplesFrom(const uint64_t& timeStamp,
                                                const Audio::SampleRate& sampleRate) const override;

private:
    uint64_t timeStamp_ = 0;
};

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
