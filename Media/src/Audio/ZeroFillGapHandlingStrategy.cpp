/*
 * Watches the media time of passing audio and closes holes by lengthening the payload that follows
 * them. HandleGap remembers where the last audio payload ended and compares it with the next
 * start. When a hole qualifies, Stretched puts generated audio in front of the original data, so
 * one longer payload is emitted instead of an extra filler. Payloads must therefore arrive in
 * stream order. The two limits are atomics because their subscriptions may write them while
 * HandleGap reads them.
 */
#include "Audio/ZeroFillGapHandlingStrategy.h"

#include "Media/Audio/IAudioSignalGenerator.h"
#include "Media/Audio/IAudioSignalGeneratorFactory.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <cmath>
#include <ostream>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::audio::Audio;

namespace {

// The unset value is a marker and not a time, so shifting it would turn it into a false time
// stamp.
pipeline::Payload::TimeStamp Shifted(const pipeline::Payload::TimeStamp& timeStamp,
                                     const std::chrono::microseconds& shift) {
    return timeStamp == pipeline::Payload::kTimeStampNotSet ? timeStamp : timeStamp + shift;
}

// A duration that is not set counts as none.
std::chrono::microseconds DurationOf(const pipeline::Payload& payload) {
    return payload.GetDuration() == pipeline::Payload::kDurationNotSet ? std::chrono::microseconds(0)
                                                                       : payload.GetDuration();
}

}  // namespace

ZeroFillGapHandlingStrategy::ZeroFillGapHandlingStrategy(
    const std::shared_ptr<DurationObservable>& maxGapToIgnore,
    const std::shared_ptr<DurationObservable>& maxFillableGapSize,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<IAudioSignalGeneratorFactory>& signalGeneratorFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      signalGeneratorFactory_(signalGeneratorFactory),
      logger_(logger) {
    // The callbacks hold a bare this pointer, so the subscriptions must not outlive the object.
    // Until a value arrives both limits are zero, which means that no gap is ignored for its size
    // and none is small enough to fill.
    maxGapToIgnoreSubscription_ = maxGapToIgnore->Subscribe(DurationObservable::SubscriberType(
        [this](const std::chrono::microseconds& value) { maxGapToIgnore_.store(value.count()); }));
    maxFillableGapSizeSubscription_ = maxFillableGapSize->Subscribe(DurationObservable::SubscriberType(
        [this](const std::chrono::microseconds& value) { maxFillableGapSize_.store(value.count()); }));
}

ZeroFillGapHandlingStrategy::~ZeroFillGapHandlingStrategy() {
    // Ends both subscriptions before the atomics that their callbacks write to are destroyed.
    maxGapToIgnoreSubscription_->Dispose();
    maxFillableGapSizeSubscription_->Dispose();
}

void ZeroFillGapHandlingStrategy::Print(std::ostream* stream) const {
    *stream << "ZeroFillGapHandlingStrategy[This=" << this << ", CurrentEnd=";
    if (currentEnd_) {
        *stream << "@" << currentEnd_->count() << "us";
    } else {
        *stream << "N/A";
    }
    *stream << ", MaxGapToIgnore=" << maxGapToIgnore_.load() << "us"
            << ", MaxFillableGapSize=" << maxFillableGapSize_.load() << "us]";
}

void ZeroFillGapHandlingStrategy::HandleGap(const std::shared_ptr<pipeline::Payload>& payload,
                                            const EmitFunction& emit) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        emit(payload);
        return;
    }
    const auto start = payload->GetTimeStamp();
    const auto duration = DurationOf(*payload);
    const auto rate = Audio::Hertz(payload->GetPayloadInfo().GetAudioInfo().sampleRate);
    bool isGap = false;
    std::chrono::microseconds gap(0);
    // The first payload has no earlier end and so no gap, and an overlap is none either. With an
    // end at 100000 us and 5000 us to ignore, a start at 105000 passes as continuous, while 105001
    // makes a gap of 5001 us.
    if (currentEnd_ && *currentEnd_ + std::chrono::microseconds(maxGapToIgnore_.load()) < start) {
        gap = start - *currentEnd_;
        // At 48000 Hz the smallest block is 6 samples, or 125 us, so a gap of 100 us is left
        // alone. A block of zero samples also rules out filling.
        const uint64_t blockSamples = Audio::GetMinimumSampleCountThatConvertsToAWholeNumberDuration(rate);
        isGap = blockSamples != 0 && gap >= Audio::GetDuration(blockSamples, rate);
    }
    // Moved before any of the returns below, so an ignored, oversized or filled gap is not counted
    // again. It follows the payload's own start, which keeps small ignored gaps from adding up. A
    // payload without a duration moves it too.
    currentEnd_ = start + duration;
    if (!isGap) {
        if (duration.count() >= 1) {
            emit(payload);
        }
        return;
    }
    // Read once, so the comparison and the warning show the same limit even if it changes
    // meanwhile. A gap equal to the limit is still filled.
    const int64_t maxFillable = maxFillableGapSize_.load();
    if (gap.count() > maxFillable) {
        TAVRIN_LOG(logger_, Warn) << *this << ": Detected gap of [" << gap.count()
                                  << "us], which is larger than allowed maximum [" << maxFillable
                                  << "us]. Cannot fill. Full payload: " << *payload;
        if (duration.count() >= 1) {
            emit(payload);
        }
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << *this << ": Detected gap of [" << gap.count() << "us], will fill in. Full payload: " << *payload;
    const auto stretched = Stretched(payload, gap);
    // The fill counts towards this duration, so a payload that had none of its own can still be
    // emitted here.
    if (stretched->GetDuration().count() > 0) {
        emit(stretched);
    }
}

std::shared_ptr<pipeline::Payload> ZeroFillGapHandlingStrategy::Stretched(
    const std::shared_ptr<pipeline::Payload>& payload, const std::chrono::microseconds& gap) const {
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    const auto rate = Audio::Hertz(info.sampleRate);
    uint64_t fillSamples = 0;
    Audio::Duration fillDuration(0);
    // From here on the fill's own duration is used and not the gap, so that samples, time stamps
    // and duration describe the same stretch of audio.
    Audio::GetNumberOfSamplesAndDuration(gap, rate, &fillSamples, &fillDuration);

    const auto generator = signalGeneratorFactory_->CreateSignalGenerator(info.channels, info.sampleRate, fillDuration);
    std::shared_ptr<const memory::IBuffer> data = generator->GenerateFrame(nullptr);
    // The order in the list is the playing order: generated audio first, then the original. A
    // payload without data becomes the fill alone.
    if (payload->HasMediaDataAsIBuffer() && payload->GetMediaData()->GetSize() != 0) {
        data = bufferFactory_->CreateBuffer(
            std::vector<std::shared_ptr<const memory::IBuffer>>{data, payload->GetMediaData()});
    }
    const uint64_t samples = fillSamples + info.samples;
    Audio::AssertNumberOfSamples(payload->GetMediaProtocol(), data->GetSize(), info.channels, samples);

    pipeline::audio::AudioPayloadInfo newInfo = info;
    newInfo.samples = samples;
    pipeline::PayloadBuilder builder(payload);
    // Start times move back by the fill and the duration grows by it, so the end stays where
    // HandleGap recorded it. A start of 120000 us with 20000 us of audio and a fill of 10000
    // becomes 110000 with 30000, still ending at 140000. RTP time moves back in samples instead.
    builder.WithMediaData(data)
        .WithTimeStamp(Shifted(payload->GetTimeStamp(), -fillDuration))
        .WithLocalTimeStamp(Shifted(payload->GetLocalTimeStamp(), -fillDuration))
        .WithSegmentStartTimeStamp(Shifted(payload->GetSegmentStartTimeStamp(), -fillDuration))
        .WithDuration(fillDuration + DurationOf(*payload))
        .WithRtpTimeStamp(payload->GetRtpTimeStamp() - fillSamples)
        .WithPayloadInfo(pipeline::PayloadInfo(newInfo));
    auto stretched = builder.BuildPayloadWithMoving();
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << *this << " constructed stretched payload: " << *stretched;
    return stretched;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
