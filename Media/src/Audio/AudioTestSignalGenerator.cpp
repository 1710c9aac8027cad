/*
 * Generates frames of interleaved signed 16-bit audio in which a channel alternates between a sine
 * tone and silence. The constructor fixes the format and start state, and GenerateFrame then makes
 * one frame per call. Time position, frame count and per-channel burst state carry over between
 * calls, so tones and switches continue across frame borders.
 */
#include "Media/Audio/AudioTestSignalGenerator.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"

#include <cmath>
#include <cstring>

namespace tavrin {
namespace media {
namespace audio {

AudioTestSignalGenerator::AudioTestSignalGenerator(const pipeline::audio::AudioChannels& channels,
                                                   const uint64_t& sampleRate,
                                                   const std::chrono::microseconds& frameDuration,
                                                   const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                                   double frequency, double channelFrequencyStep, double amplitude,
                                                   const std::chrono::microseconds& patternPeriod)
    : channels_(static_cast<size_t>(channels)),
      sampleRate_(sampleRate),
      frameDuration_(frameDuration),
      bufferFactory_(bufferFactory),
      frequency_(frequency),
      channelFrequencyStep_(channelFrequencyStep),
      amplitude_(amplitude),
      samplePeriod_(1000000.0 / static_cast<double>(sampleRate)),
      halfPeriod_(static_cast<double>(patternPeriod.count()) * 0.5),
      channelStates_(channels_) {
    TAVRIN_CHECK(channels_ > 0 && sampleRate_ > 0, "An audio signal generator needs channels and a sample rate, not ["
                                                       << channels << "] at [" << sampleRate << "Hz]");
    // Channels after the first begin silent, so the first channel can be told apart from the rest.
    for (size_t i = 1; i < channels_; ++i) {
        channelStates_[i].silent = true;
    }
}

std::shared_ptr<const memory::IBuffer> AudioTestSignalGenerator::GenerateFrame(
    std::chrono::microseconds* frameDuration) {
    ++frameCount_;
    const double frameMicroseconds = static_cast<double>(frameDuration_.count());
    auto samples = static_cast<uint64_t>(std::floor(frameMicroseconds / 1000000.0 * static_cast<double>(sampleRate_)));
    const double start = position_;
    position_ = start + samplePeriod_ * static_cast<double>(samples);
    const double due = frameMicroseconds * static_cast<double>(frameCount_);
    // Rounding the sample count down makes the stream fall behind, so missing samples are added
    // here. At 22050 Hz with 10 ms frames, 220 samples reach 9977.3 us, and one more brings the
    // frame to 221. The next frame needs only 220 to reach 20000 us.
    if (std::ceil(position_) < due) {
        const auto catchUp = static_cast<uint64_t>(std::ceil((due - std::ceil(position_)) / samplePeriod_));
        samples += catchUp;
        position_ += samplePeriod_ * static_cast<double>(catchUp);
    }
    sampleCount_ += samples;
    if (frameDuration != nullptr) {
        *frameDuration = std::chrono::microseconds(std::llround(samplePeriod_ * static_cast<double>(samples)));
    }
    const size_t size = samples * 2 * channels_;
    auto buffer = bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
    uint8_t* bytes = size == 0 ? nullptr : buffer->GetDirectPointer(0, size)->GetPointer();
    for (size_t i = 0; i < channels_; ++i) {
        ChannelState& state = channelStates_[i];
        const double channelFrequency = frequency_ * (1.0 + channelFrequencyStep_ * static_cast<double>(i));
        for (uint64_t u = 0; u < samples; ++u) {
            // Time counts from the frame's start, saved before position_ moved on.
            const double t = start + samplePeriod_ * static_cast<double>(u);
            int16_t value = 0;
            if (!state.silent) {
                value = static_cast<int16_t>(std::lround(
                    amplitude_ * std::sin(2.0 * M_PI * channelFrequency * (t - state.burstStart) / 1000000.0) * 32767));
            }
            std::memcpy(bytes + (u * channels_ + i) * sizeof(int16_t), &value, sizeof(value));
            // An armed channel switches only where the wave touches or crosses zero, which avoids
            // a click. A silent channel has value 0 and so switches on the first sample after
            // arming. The burst starts at the following sample, where the sine begins again at
            // phase zero.
            if (state.armed && ((state.lastSample <= 0 && value >= 0) || (state.lastSample >= 0 && value <= 0))) {
                state.armed = false;
                state.silent = !state.silent;
                state.burstStart = start + samplePeriod_ * static_cast<double>(u + 1);
            } else if (!state.armed && t - state.burstStart >= halfPeriod_) {
                // Half a pattern period has passed, so the next zero crossing may switch the
                // channel.
                state.armed = true;
            }
            state.lastSample = value;
        }
    }
    return buffer;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
