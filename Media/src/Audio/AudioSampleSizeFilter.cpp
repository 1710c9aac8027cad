/*
 * Re-cuts incoming audio payloads into frames with a fixed number of samples per channel, letting
 * other media pass untouched. ApplyFilter first detects changes of rate, channel layout or
 * sequence and drops pending audio through FlushAfterDiscontinuity. It then forwards a payload
 * that already fits, or queues it and calls EmitFrame while enough samples are waiting. The unread
 * audio is described by pendingPayloads_ together with firstPendingOffsetInSamples_, the part of
 * the front payload already emitted. Output payloads carry their own sequence numbers, which skip
 * ahead where audio was lost.
 */
#include "Media/Audio/AudioSampleSizeFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

namespace {

constexpr double kMicrosecondsPerSecond = 1000000.0;

// A time stamp that is not set stays so.
pipeline::Payload::TimeStamp AudioSampleSizeFilterShifted(const pipeline::Payload::TimeStamp& timeStamp,
                                                          const pipeline::Payload::TimeStamp& shift) {
    return timeStamp == pipeline::Payload::kTimeStampNotSet ? timeStamp : timeStamp + shift;
}

// Clamps before converting, because casting a double outside the range of uint64_t is undefined
// behaviour. The upper limit is 2 to the power of 64, the first value that no longer fits.
uint64_t RoundToUnsigned(double value) {
    if (value <= 0) {
        return 0;
    }
    if (value >= 18446744073709551616.0) {
        return std::numeric_limits<uint64_t>::max();
    }
    return static_cast<uint64_t>(std::round(value));
}

}  // namespace

AudioSampleSizeFilter::AudioSampleSizeFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                             const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                             const std::shared_ptr<logging::Logger>& logger,
                                             pipeline::MediaProtocol protocol, FrameSizeFunction frameSizeFunction)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      logger_(logger),
      protocol_(protocol),
      sampleSize_(pipeline::audio::Audio::GetSampleTypeSizeInBytes(protocol)),
      frameSizeFunction_(std::move(frameSizeFunction)) {}

void AudioSampleSizeFilter::Print(std::ostream* stream) const {
    *stream << "AudioSampleSizeFilter[lastSequenceNumberReceived=";
    if (lastSequenceNumberReceived_) {
        *stream << *lastSequenceNumberReceived_;
    } else {
        *stream << "N/A";
    }
    *stream << ", nextOutputSequenceNumber=" << nextOutputSequenceNumber_
            << ", emittedFrameSizeInSamples=" << emittedFrameSizeInSamples_ << ", lastAudioChannelLayout=";
    if (lastAudioChannelLayout_) {
        *stream << *lastAudioChannelLayout_;
    } else {
        *stream << "N/A";
    }
    *stream << ", lastSampleRate=";
    if (lastSampleRate_) {
        *stream << *lastSampleRate_ << "Hz";
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

// Counts samples per channel: 1920 bytes of 2-byte samples in 2 channels are 480. Zero channels
// yield 0 instead of a division by zero.
uint64_t AudioSampleSizeFilter::SamplesOf(const pipeline::Payload& payload) const {
    const auto channels = static_cast<uint64_t>(payload.GetPayloadInfo().GetAudioInfo().channels);
    return channels == 0 ? 0 : payload.GetMediaData()->GetSize() / sampleSize_ / channels;
}

uint64_t AudioSampleSizeFilter::PendingNumSamples() const {
    uint64_t total = 0;
    for (const auto& payload : pendingPayloads_) {
        total += SamplesOf(*payload);
    }
    // Cannot wrap below zero, since EmitFrame resets the offset once the front payload is used up
    // and a flush resets it with the queue. Two payloads of 480 samples with an offset of 160
    // leave 800.
    return total - firstPendingOffsetInSamples_;
}

void AudioSampleSizeFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                        const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        sink(payload);
        return;
    }
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    if (info.channels == pipeline::audio::AudioChannels::kNone) {
        // No channel count to cut samples by: such payloads would stay pending forever.
        TAVRIN_DEBUG_ASSERT(false, "Dropping audio payload without channels [" << *payload << "]");
        return;
    }
    const uint64_t rate = info.sampleRate;
    // The frame size depends on the sample rate, so it is asked for on the first audio payload and
    // on each rate change. A stored size of zero also makes the next payload ask again.
    if (!lastSampleRate_ || *lastSampleRate_ != rate || emittedFrameSizeInSamples_ == 0) {
        const uint64_t frameSize = frameSizeFunction_(pipeline::audio::Audio::Hertz(rate));
        if (frameSize != emittedFrameSizeInSamples_) {
            TAVRIN_LOG(logger_, Debug) << *this << " EmittedFrameSizeInSamples is switched from ["
                                       << emittedFrameSizeInSamples_ << "] to [" << frameSize << "]";
        }
        emittedFrameSizeInSamples_ = frameSize;
        TAVRIN_CHECK(frameSize != 0,
                     "emittedFrameSizeInSamples cannot be zero. The error is due to incorrect sample rate assigned to "
                     "input payload");
        // Pending samples have the old rate and cannot share a frame with the new ones. On the
        // first payload there is nothing to flush and no previous sequence number to compare with.
        if (lastSequenceNumberReceived_) {
            FlushAfterDiscontinuity(*payload);
        }
    } else if (lastSequenceNumberReceived_ &&
               (payload->GetSequenceNumber() != *lastSequenceNumberReceived_ + 1 ||
                (lastAudioChannelLayout_ && *lastAudioChannelLayout_ != info.channels))) {
        // Samples from either side of a sequence break or a channel change must not be joined in
        // one frame.
        FlushAfterDiscontinuity(*payload);
    }
    // Updated only after the flush decision, because both the checks above and
    // FlushAfterDiscontinuity need the values of the previous payload.
    lastAudioChannelLayout_ = info.channels;
    lastSampleRate_ = rate;
    lastSequenceNumberReceived_ = payload->GetSequenceNumber();

    // With nothing pending, a payload of exactly one frame needs no copying of samples. It is
    // rebuilt only if its sequence number differs from the next output number.
    if (pendingPayloads_.empty() && SamplesOf(*payload) == emittedFrameSizeInSamples_) {
        const uint64_t sequenceNumber = nextOutputSequenceNumber_++;
        if (payload->GetSequenceNumber() == sequenceNumber) {
            sink(payload);
        } else {
            pipeline::PayloadBuilder builder(payload);
            sink(builder.WithSequenceNumber(sequenceNumber).BuildPayloadWithMoving());
        }
        return;
    }
    pendingPayloads_.push_back(payload);
    // One input can complete several frames or none. With frames of 480 samples, an input of 1024
    // emits two and leaves 64 pending.
    while (PendingNumSamples() >= emittedFrameSizeInSamples_) {
        sink(EmitFrame());
    }
}

void AudioSampleSizeFilter::FlushAfterDiscontinuity(const pipeline::Payload& payload) {
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
        << *this << " detected discontinuity. Will flush [" << PendingNumSamples()
        << "] samples. Triggered by payload [" << payload << "]";
    // Taken before the clear, since the numbering below depends on whether anything was thrown
    // away.
    const size_t dropped = pendingPayloads_.size();
    pendingPayloads_.clear();
    firstPendingOffsetInSamples_ = 0;
    // Before the first output there is no numbering in which a gap could show.
    if (nextOutputSequenceNumber_ != 0) {
        // Carries the input's gap over to the output numbers. If 7 was the last number received
        // and 10 arrives, the gap is 2, and a next output number of 5 becomes 7.
        const uint64_t gap = payload.GetSequenceNumber() - *lastSequenceNumberReceived_ - 1;
        if (gap != 0) {
            nextOutputSequenceNumber_ += gap;
        } else if (dropped != 0) {
            // The input numbers are continuous, but pending samples were lost, so one output
            // number is skipped to make the break visible.
            nextOutputSequenceNumber_ += 1;
        }
    }
}

// Requires at least one full frame of pending samples, which ApplyFilter checks before each call;
// the loop below reads the front of the queue without testing for empty.
std::shared_ptr<pipeline::Payload> AudioSampleSizeFilter::EmitFrame() {
    // Held by its own pointer because the loop may pop this payload, while its info and time
    // stamps are still needed at the end.
    const std::shared_ptr<pipeline::Payload> first = pendingPayloads_.front();
    const auto& info = first->GetPayloadInfo().GetAudioInfo();
    const uint64_t rate = info.sampleRate;
    const uint64_t channels = static_cast<uint64_t>(info.channels);
    const uint64_t frameSamples = emittedFrameSizeInSamples_;
    // Saved before the loop advances the member, as the frame's time stamps depend on where the
    // frame started.
    const uint64_t offset = firstPendingOffsetInSamples_;

    // The start time is computed in samples, so the offset can be added exactly. At 48000 Hz,
    // 10000 microseconds are 480 samples; an offset of 160 makes 640, which converts back to 13333
    // microseconds.
    const uint64_t firstTimeStampInSamples = RoundToUnsigned(
        static_cast<double>(rate) * static_cast<double>(static_cast<uint64_t>(first->GetTimeStamp().count())) /
        kMicrosecondsPerSecond);
    const size_t frameBytes = frameSamples * channels * sampleSize_;
    auto frame = bufferFactory_->CreateBuffer(frameBytes, bufferFactory_->CalculateBufferCapacity(frameBytes));
    uint8_t* target = frameBytes == 0 ? nullptr : frame->GetDirectPointer(0, frameBytes)->GetPointer();

    size_t readPosition = offset * channels * sampleSize_;
    uint64_t samplesWritten = 0;
    size_t bytesWritten = 0;
    while (samplesWritten < frameSamples) {
        const auto& pending = pendingPayloads_.front();
        const auto& data = pending->GetMediaData();
        const uint64_t pendingChannels = static_cast<uint64_t>(pending->GetPayloadInfo().GetAudioInfo().channels);
        // Takes the rest of this payload or the rest of the frame, whichever is shorter.
        const size_t length = std::min<size_t>(data->GetSize() - readPosition,
                                               (frameSamples - samplesWritten) * pendingChannels * sampleSize_);
        memory::BufferUtilities::AssertBufferOffset(frameBytes, bytesWritten, length);
        memory::BufferUtilities::CopyIBuffer(target, bytesWritten, data, readPosition, length);
        firstPendingOffsetInSamples_ += length / sampleSize_ / pendingChannels;
        if (firstPendingOffsetInSamples_ == SamplesOf(*pending)) {
            firstPendingOffsetInSamples_ = 0;
            // The pop ends the validity of the references to the front element, so the lines below
            // use only the copied channel count and length.
            pendingPayloads_.pop_front();
        }
        // Only the first payload of a frame can be partly consumed; the following ones are read
        // from their start.
        readPosition = 0;
        bytesWritten += length;
        samplesWritten += length / sampleSize_ / pendingChannels;
    }

    const auto timeStamp = std::chrono::microseconds(
        RoundToUnsigned(static_cast<double>(firstTimeStampInSamples + offset) * kMicrosecondsPerSecond / rate));
    // The local and segment start times move by the same distance as the main time stamp, which
    // keeps their relation to it.
    const auto shift = timeStamp - first->GetTimeStamp();
    pipeline::audio::AudioPayloadInfo frameInfo;
    frameInfo.channels = info.channels;
    frameInfo.sampleRate = rate;
    frameInfo.samples = frameSamples;
    // Metadata starts from the payload that holds the frame's first sample. The RTP time stamp
    // advances by the offset in samples, and the duration is rounded down: 1024 samples at 48000
    // Hz last 21333 microseconds.
    pipeline::PayloadBuilder builder(first);
    return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(frame))
        .WithSequenceNumber(nextOutputSequenceNumber_++)
        .WithTimeStamp(timeStamp)
        .WithLocalTimeStamp(AudioSampleSizeFilterShifted(first->GetLocalTimeStamp(), shift))
        .WithSegmentStartTimeStamp(AudioSampleSizeFilterShifted(first->GetSegmentStartTimeStamp(), shift))
        .WithDuration(std::chrono::microseconds(
            static_cast<int64_t>(std::floor(static_cast<double>(frameSamples) * kMicrosecondsPerSecond / rate))))
        .WithRtpTimeStamp(first->GetRtpTimeStamp() + offset)
        .WithMarker(pipeline::MediaMarker::kNone)
        .WithPayloadInfo(pipeline::PayloadInfo(frameInfo))
        .BuildPayload();
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
