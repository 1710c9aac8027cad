/*
 * Rates raw audio as very quiet, quiet or loud from the peak level of the most recent half second.
 * Incoming bytes go into a ring buffer sized for the current format, and the peak is recalculated
 * from it at most once per second of payload time unless the format changes. Calls in between
 * reuse the cached peak, so a change in volume can show up late. The rating method is const but
 * updates this state on each accepted payload.
 */
#include "Media/Audio/AudioIntensityDetectionStrategy.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::MediaProtocol;

namespace {

constexpr std::chrono::microseconds kWindow{500000};
constexpr std::chrono::microseconds kRecomputeInterval{1000000};
// The lowest finite double loses every std::max against a real level and falls under any finite
// threshold, so silence and an empty buffer rate as very quiet.
constexpr double kNoSignal = std::numeric_limits<double>::lowest();

bool IsRawAudio(MediaProtocol protocol) {
    return protocol == MediaProtocol::kPcm || protocol == MediaProtocol::kPcmFloat ||
           protocol == MediaProtocol::kPcmD || protocol == MediaProtocol::kPcmFloatD;
}

}  // namespace

AudioIntensityDetectionStrategy::AudioIntensityDetectionStrategy(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : bufferFactory_(bufferFactory) {}

uint8_t AudioIntensityDetectionStrategy::GetIntensityLevel(const std::shared_ptr<pipeline::Payload>& payload) const {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        TAVRIN_DEBUG_ASSERT(false, "Cannot process non-audio packets, received: [" << *payload << "]");
        // Input that cannot be measured is reported as loud, so it is not mistaken for silence.
        return kLoud;
    }
    const auto protocol = payload->GetMediaProtocol();
    if (!IsRawAudio(protocol)) {
        TAVRIN_DEBUG_ASSERT(false, "Input format cannot be processed for payload: [" << *payload << "]");
        return kLoud;
    }
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    // Bytes of different formats must not share the ring, as they are all read with one sample
    // type. Dropping the peak also forces a fresh calculation below.
    if (!format_ || format_->protocol != protocol || format_->sampleRate != info.sampleRate ||
        format_->channels != info.channels) {
        format_ = Format{protocol, info.sampleRate, info.channels};
        ring_.clear();
        const uint64_t samples =
            pipeline::audio::Audio::GetNumberOfSamplesPositive(kWindow, pipeline::audio::Audio::Hertz(info.sampleRate));
        // For 16-bit stereo at 48000 Hz this is 24000 * 2 * 2 = 96000 bytes.
        ring_.set_capacity(samples * static_cast<uint64_t>(info.channels) *
                           pipeline::audio::Audio::GetSampleTypeSizeInBytes(protocol));
        peak_ = boost::none;
    }
    const auto& data = payload->GetMediaData();
    const size_t size = data->GetSize();
    if (size != 0 && ring_.capacity() != 0) {
        const auto pointer = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, size);
        const uint8_t* bytes = pointer->GetPointer();
        // Only the newest bytes that fit are kept: of 120000 bytes for a ring of 96000, the first
        // 24000 are skipped. Smaller inserts push out the oldest bytes once the ring is full.
        const size_t kept = std::min(size, ring_.capacity());
        ring_.insert(ring_.end(), bytes + (size - kept), bytes + size);
    }
    if (!peak_ || payload->GetTimeStamp() - peak_->timeStamp >= kRecomputeInterval) {
        // The ring's content may wrap around, so it is read as two contiguous pieces. The split
        // falls between samples as long as payloads carry whole samples.
        const auto first = ring_.array_one();
        const auto second = ring_.array_two();
        peak_ = Peak{std::max(CalculatePeakVolumeInDb(first.first, first.second),
                              CalculatePeakVolumeInDb(second.first, second.second)),
                     payload->GetTimeStamp()};
    }
    if (peak_->decibels <= kVeryQuietDecibels) {
        return kVeryQuiet;
    }
    return peak_->decibels <= kQuietDecibels ? kQuiet : kLoud;
}

double AudioIntensityDetectionStrategy::CalculatePeakVolumeInDb(const void* data, size_t numberOfBytes) const {
    if (numberOfBytes == 0) {
        return kNoSignal;
    }
    // Without a format the protocol matches neither branch and ends in the failure below;
    // GetIntensityLevel sets the format first.
    const auto protocol = format_ ? format_->protocol : MediaProtocol::kOpus;
    if (protocol == MediaProtocol::kPcm || protocol == MediaProtocol::kPcmD) {
        const size_t count = numberOfBytes / sizeof(int16_t);
        // Wider than the sample, because the magnitude of -32768 does not fit in 16 bits.
        int32_t peak = 0;
        for (size_t index = 0; index < count; ++index) {
            int16_t sample = 0;
            // Copying avoids any alignment demand on the byte buffer.
            std::memcpy(&sample, static_cast<const uint8_t*>(data) + index * sizeof(int16_t), sizeof(sample));
            peak = std::max(peak, std::abs(static_cast<int32_t>(sample)));
        }
        return peak == 0 ? kNoSignal : 20.0 * std::log10(static_cast<double>(peak) / 32767.0);
    }
    if (protocol == MediaProtocol::kPcmFloat || protocol == MediaProtocol::kPcmFloatD) {
        const size_t count = numberOfBytes / sizeof(float);
        // A sample that is not a number is never the greatest.
        float peak = 0;
        for (size_t index = 0; index < count; ++index) {
            float sample = 0;
            std::memcpy(&sample, static_cast<const uint8_t*>(data) + index * sizeof(float), sizeof(sample));
            if (std::fabs(sample) > peak) {
                peak = std::fabs(sample);
            }
        }
        if (peak == 0) {
            return kNoSignal;
        }
        // Full scale is 1.0, which gives 0 dB; a peak of 0.5 gives about -6 dB.
        return static_cast<double>(20.0f * std::log10(peak));
    }
    TAVRIN_FAIL("Unexpected media protocol [" << protocol << "]");
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
