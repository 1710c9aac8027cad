/*
 * Shared tools for the Opus tests: they make PCM payloads, push them through a filter and measure
 * what comes out. The usual path is ToneFrames into Filter with an encoder or decoder from
 * OpusParts, then Samples or Concatenate, FirstChannel for interleaved sound, and ToneDominance as
 * the verdict. A lossy codec does not return the same samples, so the verdict is about the
 * frequency content instead of equality.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Media/Audio/AudioTestSignalGeneratorFactory.h"
#include "Media/Audio/IAudioSignalGenerator.h"
#include "Media/Audio/OpusAudioDecoder.h"
#include "Media/Audio/OpusAudioEncoder.h"
#include "Media/Audio/OpusUtilities.h"
#include "Media/Audio/SilenceAudioSignalGeneratorFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <boost/optional.hpp>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace test {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::audio::AudioChannels;
using pipeline::audio::AudioPayloadInfo;
using Payloads = std::vector<std::shared_ptr<Payload>>;

// What the Opus filters are built from, as a pipeline factory would give them.
struct OpusParts {
    // Has to stay the first member: members are initialised in order of declaration, and utilities
    // is built from this one.
    std::shared_ptr<const memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<OpusUtilities> utilities = std::make_shared<OpusUtilities>(bufferFactory);
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("OpusTest", boost::none, false);

    // Each call makes a new encoder with its own state, though all of them share these parts. A
    // test that needs the state to last must keep the pointer.
    std::shared_ptr<OpusAudioEncoder> Encoder() const {
        return std::make_shared<OpusAudioEncoder>(bufferFactory, nullptr, utilities, logger);
    }
    // Decodes to 16-bit PCM, the format Samples expects.
    std::shared_ptr<OpusAudioDecoder> Decoder() const {
        return std::make_shared<OpusAudioDecoder>(
            OpusUtilities::kWebRtcOpusMaxEncodeFrameSize, MediaProtocol::kPcm, bufferFactory, nullptr, utilities,
            std::make_shared<SilenceAudioSignalGeneratorFactory>(bufferFactory), logger);
    }
};

// Sample count and data are taken as given and not compared, which lets tests build payloads whose
// info contradicts their bytes.
inline std::shared_ptr<Payload> AudioPayload(MediaProtocol protocol, const std::shared_ptr<const memory::IBuffer>& data,
                                             AudioChannels channels, uint64_t sampleRate, uint64_t samples,
                                             uint64_t rtpTimeStamp, int64_t timeStampMicroseconds = 0,
                                             uint64_t sequenceNumber = 1) {
    AudioPayloadInfo info;
    info.channels = channels;
    info.sampleRate = sampleRate;
    info.samples = samples;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kAudio)
        .WithMediaProtocol(protocol)
        .WithMediaData(data)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(rtpTimeStamp)
        .WithTimeStamp(Payload::TimeStamp(timeStampMicroseconds))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// Copies the bytes, so the source may go away afterwards. With size 0 the copy is skipped, as the
// data pointer of an empty vector may be null and memcpy does not allow that.
inline std::shared_ptr<memory::Buffer> Bytes(const memory::BufferFactory& factory, const void* data, size_t size) {
    auto buffer = factory.CreateBuffer(size, factory.CalculateBufferCapacity(size));
    if (size > 0) {
        std::memcpy(buffer->GetDirectPointer(0, size)->GetPointer(), data, size);
    }
    return buffer;
}

// Copies through BufferUtilities, so it needs no direct pointer to the payload's data. Channels
// stay interleaved, and an odd last byte is left out.
inline std::vector<int16_t> Samples(const Payload& payload) {
    const auto& data = payload.GetMediaData();
    std::vector<int16_t> samples(data->GetSize() / sizeof(int16_t));
    if (!samples.empty()) {
        memory::BufferUtilities::CopyIBuffer(reinterpret_cast<uint8_t*>(samples.data()), 0, data, 0,
                                             samples.size() * sizeof(int16_t));
    }
    return samples;
}

// The first channel of interleaved samples.
inline std::vector<int16_t> FirstChannel(const std::vector<int16_t>& interleaved, size_t channels) {
    std::vector<int16_t> samples;
    // The number of channels must be at least 1, since a step of 0 would never reach the end.
    for (size_t i = 0; i < interleaved.size(); i += channels) {
        samples.push_back(interleaved[i]);
    }
    return samples;
}

// Power of one frequency over [begin, end) of a signal (Goertzel).
inline double PowerAt(const std::vector<int16_t>& samples, size_t begin, size_t end, double frequency,
                      double sampleRate) {
    // The recurrence below acts as a resonator tuned to the frequency: at 440 Hz and 48 kHz the
    // coefficient is about 1.9967. The result is not divided by the length, so two powers compare
    // only over the same range. An end beyond the signal is cut off, and an empty range gives 0.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / sampleRate);
    double previous = 0;
    double beforePrevious = 0;
    for (size_t i = begin; i < end && i < samples.size(); ++i) {
        const double current = samples[i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    return previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
}

// How far 440 Hz stands above the strongest of a few other frequencies over [begin, end).
inline double ToneDominance(const std::vector<int16_t>& samples, size_t begin, size_t end, double sampleRate) {
    const double tone = PowerAt(samples, begin, end, 440.0, sampleRate);
    // Starting at 1 keeps the division defined: silence gives 0 / 1 = 0 and so fails a check for
    // dominance.
    double other = 1.0;
    // Over 4800 samples at 48 kHz these frequencies and 440 Hz all fit a whole number of periods
    // (440 Hz fits 44), so a clean tone hardly leaks into the others. A new frequency or window
    // length should keep to that. The ratio is one of powers: 100 means 20 dB.
    for (double frequency : {220.0, 660.0, 1000.0, 2000.0, 3000.0}) {
        other = std::max(other, PowerAt(samples, begin, end, frequency, sampleRate));
    }
    return tone / other;
}

// Frames of the 440 Hz test signal (tone for its first second on channel 0) as PCM payloads,
// stamped on the codec rate's clock.
inline Payloads ToneFrames(const OpusParts& parts, AudioChannels channels, uint64_t sampleRate, size_t frames,
                           std::chrono::microseconds frameDuration = std::chrono::microseconds(20000)) {
    AudioTestSignalGeneratorFactory factory(parts.bufferFactory);
    const auto generator = factory.CreateSignalGenerator(channels, sampleRate, frameDuration);
    Payloads payloads;
    uint64_t rtp = 0;
    for (size_t i = 0; i < frames; ++i) {
        const auto frame = generator->GenerateFrame(nullptr);
        // Samples are counted per channel: 3840 bytes of stereo are 3840 / (2 * 2) = 960.
        const uint64_t samples = frame->GetSize() / (2 * static_cast<size_t>(channels));
        payloads.push_back(AudioPayload(MediaProtocol::kPcm, frame, channels, sampleRate, samples, rtp,
                                        static_cast<int64_t>(i) * frameDuration.count(), i));
        // Grows by samples at the given rate, so a 20 ms frame adds 960 at 48 kHz but 320 at 16
        // kHz.
        rtp += samples;
    }
    return payloads;
}

// Collects what the filter hands to the sink while ApplyFilter runs; one input may give no output
// or several. The sink refers to the local list and must not be used after the return. If the
// filter throws, the exception passes through and the outputs so far are lost.
inline Payloads Filter(pipeline::ISharedPayloadFilter& filter, const Payloads& inputs) {
    Payloads outputs;
    const pipeline::SharedPayloadSinkHandler sink(
        [&outputs](const std::shared_ptr<Payload>& payload) { outputs.push_back(payload); });
    for (const auto& input : inputs) {
        filter.ApplyFilter(input, sink);
    }
    return outputs;
}

// Joins the samples in list order and ignores time stamps, so a gap between payloads leaves no
// silence in the result.
inline std::vector<int16_t> Concatenate(const Payloads& payloads) {
    std::vector<int16_t> all;
    for (const auto& payload : payloads) {
        const auto samples = Samples(*payload);
        all.insert(all.end(), samples.begin(), samples.end());
    }
    return all;
}

}  // namespace test
}  // namespace audio
}  // namespace media
}  // namespace tavrin
