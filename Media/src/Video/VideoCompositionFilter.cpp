#include "Video/VideoCompositionFilter.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Media/Video/IFrameCompositionStrategy.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <algorithm>
#include <chrono>
#include <ostream>
#include <tuple>

namespace tavrin {
namespace media {
namespace video {

namespace {

constexpr uint32_t kVideoCompositionFilterBuckets = 19;

const std::shared_ptr<logging::Logger>& VideoCompositionFilterLogger() {
    static const auto logger = std::make_shared<logging::Logger>("VideoCompositionFilter", boost::none, false);
    return logger;
}

int64_t VideoCompositionFilterNow(const environment::ITimeProvider& timeProvider) {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               timeProvider.GetSteadyClockTimePoint().time_since_epoch())
        .count();
}

}  // namespace

VideoCompositionFilter::VideoCompositionFilter(
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<IFrameCompositionStrategy>& frameCompositionStrategy,
    const pipeline::PayloadIdentifier& backgroundSsrc)
    : timeProvider_(timeProvider),
      controlPacketFactory_(controlPacketFactory),
      frameCompositionStrategy_(frameCompositionStrategy),
      backgroundSsrc_(backgroundSsrc),
      lastEmissionTime_(VideoCompositionFilterNow(*timeProvider)),
      videoSources_(kVideoCompositionFilterBuckets) {}

void VideoCompositionFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                         const pipeline::SharedPayloadSinkHandler& sink) {
    switch (payload->GetMediaType()) {
        case pipeline::MediaType::kVideo:
            HandleVideo(payload, sink);
            return;
        case pipeline::MediaType::kControl:
            HandleControl(payload);
            break;
        default:
            break;
    }
    sink(payload);
}

void VideoCompositionFilter::HandleVideo(const std::shared_ptr<pipeline::Payload>& payload,
                                         const pipeline::SharedPayloadSinkHandler& sink) {
    const auto& source = payload->GetPayloadIdentifier();
    videoSources_.AddIfMappingDoesNotExistAndVisit(
        source, [&payload](PayloadAndMutedState* state) { state->payload = payload; }, PayloadAndMutedState());

    const int64_t now = VideoCompositionFilterNow(*timeProvider_);
    std::shared_ptr<pipeline::Payload> previous;
    {
        std::lock_guard<std::mutex> lock(drivingPayloadMutex_);
        previous = lastDrivingPayload_;
    }
    const bool emit = !previous || previous->GetPayloadIdentifier() == source ||
                      payload->GetDuration().count() < previous->GetDuration().count() ||
                      now - lastEmissionTime_.load() > kDrivingSourceTimeoutMicroseconds;
    if (!emit) {
        return;
    }
    lastEmissionTime_.store(now);
    {
        std::lock_guard<std::mutex> lock(drivingPayloadMutex_);
        previous = lastDrivingPayload_;
        lastDrivingPayload_ = payload;
    }
    if (previous && previous->GetPayloadIdentifier() != source) {
        sink(controlPacketFactory_->CreatePacket(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kFastestSourceChanged),
            source));
    }

    std::shared_ptr<pipeline::Payload> output;
    {
        std::lock_guard<std::mutex> lock(compositionMutex_);
        std::shared_ptr<pipeline::Payload> chosen;
        auto frames = GetFrames(true);
        if (frames.size() == 1) {
            chosen = frames.front();
        } else if (frames.size() > 1) {
            chosen = GetStrategy()->GetFrameComposition(frames);
        } else {
            frames = GetFrames(false);
            if (!frames.empty()) {
                chosen = frames.front();
            }
        }
        if (!chosen) {
            // The triggering source ended on another thread meanwhile: nothing is left to show.
            TAVRIN_LOG_THROTTLED_SITE(VideoCompositionFilterLogger(), Warn, std::chrono::seconds(5))
                << "VideoCompositionFilter must have at least one frame; output for [ssrc=" << source << "] skipped";
            return;
        }
        pipeline::PayloadBuilder builder(chosen);
        output = builder.WithPayloadIdentifier(backgroundSsrc_)
                     .WithSequenceNumber(sequenceNumber_.fetch_add(1))
                     .WithDuration(payload->GetDuration())
                     .WithTimeStamp(payload->GetTimeStamp())
                     .WithRtpTimeStamp(payload->GetRtpTimeStamp())
                     .WithLocalTimeStamp(payload->GetLocalTimeStamp())
                     .WithSegmentStartTimeStamp(payload->GetSegmentStartTimeStamp())
                     .BuildPayload();
    }
    sink(output);
}

void VideoCompositionFilter::HandleControl(const std::shared_ptr<pipeline::Payload>& payload) {
    const auto& info = payload->GetPayloadInfo();
    if (info.GetMediaType() != pipeline::MediaType::kControl) {
        return;
    }
    const auto& control = info.GetControlInfo();
    if (control.GetControlPayloadType() == pipeline::control::ControlPayloadType::kIsMuted) {
        const bool muted = control.GetBooleanValue();
        videoSources_.AddIfMappingDoesNotExistAndVisit(
            payload->GetPayloadIdentifier(), [muted](PayloadAndMutedState* state) { state->muted = muted; },
            PayloadAndMutedState());
    } else if (control.GetControlPayloadType() == pipeline::control::ControlPayloadType::kEndOfStream) {
        videoSources_.RemoveMapping(payload->GetPayloadIdentifier());
    }
}

void VideoCompositionFilter::SetOrderingIndex(const pipeline::PayloadIdentifier& source, size_t index) {
    videoSources_.AddIfMappingDoesNotExistAndVisit(
        source, [index](PayloadAndMutedState* state) { state->orderingIndex = index; }, PayloadAndMutedState());
}

void VideoCompositionFilter::SetFrameCompositionStrategy(
    const std::shared_ptr<IFrameCompositionStrategy>& frameCompositionStrategy) {
    std::lock_guard<std::mutex> lock(strategyMutex_);
    frameCompositionStrategy_ = frameCompositionStrategy;
}

void VideoCompositionFilter::RemoveSource(const pipeline::PayloadIdentifier& source) {
    videoSources_.RemoveMapping(source);
}

std::shared_ptr<IFrameCompositionStrategy> VideoCompositionFilter::GetStrategy() const {
    std::lock_guard<std::mutex> lock(strategyMutex_);
    return frameCompositionStrategy_;
}

std::vector<std::shared_ptr<pipeline::Payload>> VideoCompositionFilter::GetFrames(bool unmutedOnly) const {
    auto entries = videoSources_.GetElementsVector();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [unmutedOnly](const auto& entry) {
                                     return !entry.second.payload || (unmutedOnly && entry.second.muted);
                                 }),
                  entries.end());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return std::make_tuple(a.second.orderingIndex, (*a.second.payload)->GetPayloadIdentifier().GetValue()) <
               std::make_tuple(b.second.orderingIndex, (*b.second.payload)->GetPayloadIdentifier().GetValue());
    });
    std::vector<std::shared_ptr<pipeline::Payload>> frames;
    frames.reserve(entries.size());
    for (const auto& entry : entries) {
        frames.push_back(*entry.second.payload);
    }
    return frames;
}

void VideoCompositionFilter::Print(std::ostream* stream) const {
    *stream << "VideoCompositionFilter[frameCompositionStrategy=" << static_cast<const void*>(GetStrategy().get())
            << ", backgroundSsrc=" << backgroundSsrc_ << ", videoSources[";
    bool first = true;
    for (const auto& key : videoSources_.GetKeysVector()) {
        *stream << (first ? "" : ", ") << "[ssrc=" << key << "]";
        first = false;
    }
    *stream << "]]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
