#include "Audio/RtpTimestampsBasedZeroFillGapHandlingStrategy.h"

#include "Audio/RtpTimeArithmetic.h"
#include "Media/Audio/IAudioSignalGenerator.h"
#include "Media/Audio/IAudioSignalGeneratorFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>
#include <ostream>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::audio::Audio;

RtpTimestampsBasedZeroFillGapHandlingStrategy::RtpTimestampsBasedZeroFillGapHandlingStrategy(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<IAudioSignalGeneratorFactory>& signalGeneratorFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      signalGeneratorFactory_(signalGeneratorFactory),
      logger_(logger) {}

void RtpTimestampsBasedZeroFillGapHandlingStrategy::Print(std::ostream* stream) const {
    *stream << "RtpTimestampsBasedZeroFillGapHandlingStrategy[This=" << this << ", ExpectedNextRtpTimestamp=";
    if (expectedNextRtpTimeStamp_) {
        *stream << *expectedNextRtpTimeStamp_;
    } else {
        *stream << "N/A";
    }
    *stream << ", SequenceNumber=" << nextSequenceNumber_ << "]";
}

void RtpTimestampsBasedZeroFillGapHandlingStrategy::HandleGap(const std::shared_ptr<pipeline::Payload>& payload,
                                                              const EmitFunction& emit) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        emit(payload);
        return;
    }
    const uint64_t sequenceNumber = nextSequenceNumber_++;
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    const auto rate = static_cast<uint32_t>(info.sampleRate);
    const uint64_t start = payload->GetRtpTimeStamp();
    const auto timeStamp = payload->GetTimeStamp();

    boost::optional<pipeline::Payload::TimeStamp> expected;
    if (lastEmittedTimeStamp_ && lastEmittedSamples_) {
        expected = RtpTimeArithmetic::Advanced(*lastEmittedTimeStamp_, *lastEmittedSamples_, rate);
    }

    std::shared_ptr<pipeline::Payload> result;
    if (expectedNextRtpTimeStamp_ && start > *expectedNextRtpTimeStamp_) {
        result =
            Stretched(payload, sequenceNumber, expected ? *expected : timeStamp, start - *expectedNextRtpTimeStamp_);
    } else {
        pipeline::PayloadBuilder builder(payload);
        builder.WithSequenceNumber(sequenceNumber);
        if (expected && *expected != timeStamp) {
            const auto shift = *expected - timeStamp;
            builder.WithTimeStamp(*expected)
                .WithLocalTimeStamp(RtpTimeArithmetic::Shifted(payload->GetLocalTimeStamp(), shift))
                .WithSegmentStartTimeStamp(RtpTimeArithmetic::Shifted(payload->GetSegmentStartTimeStamp(), shift));
        }
        result = builder.BuildPayloadWithMoving();
    }

    if (result->GetDuration().count() <= 0) {
        return;
    }
    const uint64_t samples = result->GetPayloadInfo().GetAudioInfo().samples;
    expectedNextRtpTimeStamp_ = result->GetRtpTimeStamp() + samples;
    lastEmittedTimeStamp_ = result->GetTimeStamp();
    lastEmittedSamples_ = samples;
    emit(result);
}

std::shared_ptr<pipeline::Payload> RtpTimestampsBasedZeroFillGapHandlingStrategy::Stretched(
    const std::shared_ptr<pipeline::Payload>& payload, uint64_t sequenceNumber,
    const pipeline::Payload::TimeStamp& expected, uint64_t gapInSamples) const {
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    const auto rate = static_cast<uint32_t>(info.sampleRate);
    const int64_t gapInMicroseconds = RtpTimeArithmetic::SamplesToMicroseconds(gapInSamples, rate);
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << *this << ": Detected gap of [" << gapInMicroseconds << "us], will fill in. Full payload: " << *payload;

    const auto generator = signalGeneratorFactory_->CreateSignalGenerator(
        info.channels, info.sampleRate, std::chrono::microseconds(gapInMicroseconds + 1));
    std::shared_ptr<const memory::IBuffer> data = generator->GenerateFrame(nullptr);
    const auto& own = payload->GetMediaData();
    if (own && own->GetSize() != 0) {
        data = bufferFactory_->CreateBuffer(std::vector<std::shared_ptr<const memory::IBuffer>>{data, own});
    }
    const uint64_t samples = info.samples + gapInSamples;
    Audio::AssertNumberOfSamples(payload->GetMediaProtocol(), data->GetSize(), info.channels, samples);

    const auto shift = expected - payload->GetTimeStamp();
    pipeline::audio::AudioPayloadInfo newInfo = info;
    newInfo.samples = samples;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(data)
        .WithSequenceNumber(sequenceNumber)
        .WithTimeStamp(expected)
        .WithLocalTimeStamp(RtpTimeArithmetic::Shifted(payload->GetLocalTimeStamp(), shift))
        .WithSegmentStartTimeStamp(RtpTimeArithmetic::Shifted(payload->GetSegmentStartTimeStamp(), shift))
        .WithDuration(std::chrono::microseconds(RtpTimeArithmetic::SamplesToMicroseconds(samples, rate)))
        .WithRtpTimeStamp(payload->GetRtpTimeStamp() - gapInSamples)
        .WithPayloadInfo(pipeline::PayloadInfo(newInfo));
    auto stretched = builder.BuildPayloadWithMoving();
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << *this << " constructed stretched payload: " << *stretched;
    return stretched;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
