#include "Pipeline/Audio/AudioRtpTimeStampCalculator.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace pipeline {
namespace audio {

IAudioRtpTimeStampCalculator& AudioRtpTimeStampCalculator::IncrementBy(uint64_t sampleCount) {
    timeStamp_ += sampleCount;
    return *this;
}

IAudioRtpTimeStampCalculator& AudioRtpTimeStampCalculator::IncrementBy(const Audio::Duration& duration,
                                                                       const Audio::SampleRate& sampleRate) {
    return IncrementBy(Audio::GetNumberOfSamplesPositive(duration, sampleRate));
}

IAudioRtpTimeStampCalculator& AudioRtpTimeStampCalculator::DecrementBy(uint64_t sampleCount) {
    TAVRIN_DEBUG_ASSERT(timeStamp_ >= sampleCount, "Subtracting [" << sampleCount << "] from current RTP timestamp ["
                                                                   << timeStamp_ << "] which will cause an underflow");
    timeStamp_ -= sampleCount;
    return *this;
}

IAudioRtpTimeStampCalculator& AudioRtpTimeStampCalculator::DecrementBy(const Audio::Duration& duration,
                                                                       const Audio::SampleRate& sampleRate) {
    return DecrementBy(Audio::GetNumberOfSamplesPositive(duration, sampleRate));
}

IAudioRtpTimeStampCalculator& AudioRtpTimeStampCalculator::Reset(const uint64_t& timeStamp) {
    timeStamp_ = timeStamp;
    return *this;
}

uint64_t AudioRtpTimeStampCalculator::GetDifferenceInNumberOfSamplesFrom(
    const uint64_t& timeStamp, const Audio::SampleRate& /*sampleRate*/) const {
    return timeStamp_ > timeStamp ? timeStamp_ - timeStamp : timeStamp - timeStamp_;
}

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
