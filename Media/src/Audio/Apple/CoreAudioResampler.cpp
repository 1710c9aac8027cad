/*
 * Converts audio payloads to a wanted sample type, channel layout and rate, and passes on those
 * that already match. ApplyFilter compares the payload's format with the wishes, makes a new
 * CoreAudioConverter when the input format changes, and hands it the bytes. If the rate stays the
 * same, the payload keeps its numbering and times. If it changes, the output gets a sequence and
 * timeline of its own, advanced by the samples really produced and moved forward after a loss in
 * the input.
 */
#include "Audio/Apple/CoreAudioResampler.h"

#include "Audio/Apple/CoreAudio.h"
#include "Audio/Apple/CoreAudioConverter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>
#include <cmath>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

namespace {

// An unset value is written as N/A without its unit.
template <typename T>
void PrintOptional(std::ostream* stream, const boost::optional<T>& value, const char* unit) {
    if (value) {
        *stream << *value << unit;
    } else {
        *stream << "N/A";
    }
}

}  // namespace

CoreAudioResampler::CoreAudioResampler(boost::optional<pipeline::MediaProtocol> outputProtocol,
                                       boost::optional<pipeline::audio::AudioChannels> outputChannels,
                                       boost::optional<uint64_t> outputSampleRate,
                                       std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                       std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                                       std::shared_ptr<IAudioSession> audioSession,
                                       std::shared_ptr<logging::Logger> logger)
    : outputMediaProtocol_(outputProtocol),
      outputAudioChannels_(outputChannels),
      outputAudioSampleRate_(outputSampleRate),
      bufferFactory_(std::move(bufferFactory)),
      payloadFactory_(std::move(payloadFactory)),
      audioSession_(std::move(audioSession)),
      logger_(std::move(logger)) {}

// The input fields show the format the current converter was made for, and read N/A until a
// payload has needed conversion.
void CoreAudioResampler::Print(std::ostream* stream) const {
    *stream << "CoreAudioResampler[outputMediaProtocol_=";
    PrintOptional(stream, outputMediaProtocol_, "");
    *stream << ", outputAudioChannels_=";
    PrintOptional(stream, outputAudioChannels_, "");
    *stream << ", outputAudioSampleRate_=";
    PrintOptional(stream, outputAudioSampleRate_, "Hz");
    *stream << ", inputMediaProtocol_=";
    PrintOptional(stream, inputMediaProtocol_, "");
    *stream << ", inputAudioChannels_=";
    PrintOptional(stream, inputAudioChannels_, "");
    *stream << ", inputAudioSampleRate_=";
    PrintOptional(stream, inputAudioSampleRate_, "Hz");
    *stream << "]";
}

void CoreAudioResampler::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                     const pipeline::SharedPayloadSinkHandler& sink) {
    // Other media leave before any state is touched, so their sequence numbers cannot look like a
    // gap in the audio.
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        sink(payload);
        return;
    }
    // The old number is kept for the gap test further down. The new one is stored even if the
    // payload then passes unconverted or is dropped, so the test compares neighbouring audio
    // payloads.
    const auto previousSequenceNumber = lastInputSequenceNumber_;
    lastInputSequenceNumber_ = payload->GetSequenceNumber();
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    const auto protocol = payload->GetMediaProtocol();
    // An unset wish falls back to the payload's own value and so matches. With only a rate of
    // 48000 requested, any payload at 48000 passes here, whatever its channels and sample type.
    if (protocol == outputMediaProtocol_.value_or(protocol) &&
        info.channels == outputAudioChannels_.value_or(info.channels) &&
        info.sampleRate == outputAudioSampleRate_.value_or(info.sampleRate)) {
        sink(payload);
        return;
    }
    const auto outputProtocol = outputMediaProtocol_.value_or(protocol);
    const auto outputChannels = outputAudioChannels_.value_or(info.channels);
    const auto outputRate = outputAudioSampleRate_.value_or(info.sampleRate);
    // An empty optional differs from any value, so the first payload to be converted always gets
    // in here. Comparing the input is enough, because the wishes are const and the output format
    // follows from them and the input. The output numbering and times are not reset, so they run
    // on across a change of format.
    if (inputMediaProtocol_ != protocol || inputAudioChannels_ != info.channels ||
        inputAudioSampleRate_ != info.sampleRate) {
        inputMediaProtocol_ = protocol;
        inputAudioChannels_ = info.channels;
        inputAudioSampleRate_ = info.sampleRate;
        converter_.reset();
        converter_ = CoreAudioConverter::CreateCoreAudioConverter(
            bufferFactory_, audioSession_,
            CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(protocol, info.channels, info.sampleRate),
            CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(outputProtocol, outputChannels, outputRate));
    }
    // The input format is stored before the converter is made, so this also catches a null pointer
    // left by a creation that failed for an earlier payload.
    TAVRIN_CHECK(converter_ != nullptr, "Need to process first frame before using audio converter");
    // After number 7, number 8 is no gap (7 + 1 < 8 is false), while 10 is one. A repeated or
    // older number does not count as a gap, nor does the first payload.
    const bool gap = previousSequenceNumber && *previousSequenceNumber + 1 < payload->GetSequenceNumber();
    std::shared_ptr<const memory::IBuffer> converted;
    // The gap is passed as the reset flag. On failure the output numbers and times stay as they
    // were, so the next converted payload continues from the last one sent.
    if (!converter_->TryConvert(payload->GetMediaData(), gap, &converted)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
            << "[" << *this << "]: Dropping payload [" << *payload << "]";
        return;
    }
    pipeline::audio::AudioPayloadInfo outputInfo;
    outputInfo.channels = outputChannels;
    outputInfo.sampleRate = outputRate;
    // With an equal rate the sample count stays as it was, so no new times or sequence number are
    // set.
    if (outputRate == info.sampleRate) {
        outputInfo.samples = info.samples;
        sink(pipeline::PayloadBuilder(payload)
                 .WithMediaProtocol(outputProtocol)
                 .WithMediaData(converted)
                 .WithPayloadInfo(pipeline::PayloadInfo(outputInfo))
                 .BuildPayloadWithMoving());
        return;
    }
    // The first output takes over the input's number. Later ones count up by one, or by two after
    // a gap, which leaves a single missing number however many inputs were lost: 20 is followed by
    // 22.
    const uint64_t sequenceNumber =
        !lastOutputSequenceNumber_ ? payload->GetSequenceNumber() : *lastOutputSequenceNumber_ + (gap ? 2 : 1);
    lastOutputSequenceNumber_ = sequenceNumber;
    // Used to count samples per channel: 3840 bytes with 2-byte samples and 2 channels make 960.
    const uint64_t sampleBytes = pipeline::audio::Audio::GetSampleTypeSizeInBytes(outputProtocol);
    const uint64_t channelCount = static_cast<uint64_t>(outputChannels);
    // No channels or no sample size counts no samples.
    const uint64_t samples =
        (sampleBytes == 0 || channelCount == 0) ? 0 : converted->GetSize() / sampleBytes / channelCount;
    // In microseconds, rounded down: 960 samples at 48000 Hz last 20000.
    const int64_t duration = static_cast<int64_t>(std::floor(static_cast<double>(samples) * 1000000.0 / outputRate));
    int64_t timeStamp = payload->GetTimeStamp().count();
    uint64_t rtpTimeStamp = payload->GetRtpTimeStamp();
    // The three stored times are set together at the end of a conversion, so testing one covers
    // them all.
    if (nextOutputTimeStamp_) {
        timeStamp = *nextOutputTimeStamp_;
        rtpTimeStamp = *nextOutputRtpTimeStamp_;
        // Measures how far the payload lies behind the expected end of the previous one. If
        // 1020000 was expected and 1060000 arrives after a gap, both output clocks move on by
        // 40000 us, the RTP one in samples at the output rate. Without a gap the difference is
        // ignored, which keeps jitter in the input stamps out of the output.
        const int64_t late = payload->GetTimeStamp().count() - expectedNextInputTimeStamp_.value_or(0);
        if (gap && late > 0) {
            timeStamp += late;
            rtpTimeStamp += pipeline::audio::Audio::GetNumberOfSamplesPositive(
                std::chrono::microseconds(late), pipeline::audio::Audio::Hertz(outputRate));
        }
    }
    // Built on the produced samples and not on the input's stamps, since the converter can hold
    // input back and its output need not cover the same span as the payload.
    nextOutputTimeStamp_ = timeStamp + duration;
    nextOutputRtpTimeStamp_ = rtpTimeStamp + samples;
    // A payload without a duration lasts as long as its samples.
    int64_t inputDuration = payload->GetDuration().count();
    if (payload->GetDuration() == pipeline::Payload::kDurationNotSet) {
        // 960 samples at 48000 Hz give 20000 us; a rate of zero gives zero instead of dividing by
        // it.
        inputDuration = info.sampleRate == 0 ? 0 : static_cast<int64_t>(info.samples * 1000000 / info.sampleRate);
    }
    expectedNextInputTimeStamp_ = payload->GetTimeStamp().count() + inputDuration;
    outputInfo.samples = samples;
    sink(pipeline::PayloadBuilder(payload)
             .WithMediaProtocol(outputProtocol)
             .WithMediaData(converted)
             .WithTimeStamp(pipeline::Payload::TimeStamp(timeStamp))
             .WithSequenceNumber(sequenceNumber)
             .WithDuration(pipeline::Payload::Duration(duration))
             .WithRtpTimeStamp(rtpTimeStamp)
             .WithPayloadInfo(pipeline::PayloadInfo(outputInfo))
             .BuildPayloadWithMoving());
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
