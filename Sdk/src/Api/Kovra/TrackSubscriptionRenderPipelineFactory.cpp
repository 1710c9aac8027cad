/*
 * Turns a received stream into render pipelines that hold nothing but subscriptions. Both creation
 * methods drop their other arguments and pass the stream to Subscribe, which subscribes to the
 * audio tracks and then the video tracks. The result gets the subscriptions as separate audio and
 * video lists, plus a closer that holds them all. The closer belongs to the result, and that ties
 * closing the subscriptions to its lifetime.
 */
#include "Api/Kovra/TrackSubscriptionRenderPipelineFactory.h"

#include "Common/Disposable/IDisposable.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamSubscription.h"

#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

using Subscriptions = media::MediaStreamRenderPipelines::StreamSubscriptions;

// Closes the subscriptions of one start when the pipelines go.
class SubscriptionCloser final : public disposable::IDisposable {
public:
    explicit SubscriptionCloser(std::vector<std::shared_ptr<webrtc::IStream>> subscriptions)
        : subscriptions_(std::move(subscriptions)) {}
    ~SubscriptionCloser() override { Dispose(); }

    // Swapping in an empty list before closing makes a second call, or the destructor after an
    // explicit call, find nothing left to close.
    void Dispose() override {
        for (const auto& subscription : std::exchange(subscriptions_, {})) {
            subscription->Close();
        }
    }
    // A clone shares the same subscriptions instead of making new ones, so disposing either object
    // closes them for both.
    std::unique_ptr<disposable::IDisposable> Clone() const override {
        return std::make_unique<SubscriptionCloser>(subscriptions_);
    }

private:
    std::vector<std::shared_ptr<webrtc::IStream>> subscriptions_;
};

Subscriptions SubscribeTo(const webrtc::IMediaStream::Tracks& tracks) {
    Subscriptions subscriptions;
    for (const auto& track : tracks) {
        // A null track or a track without a stream is skipped, so the result can be shorter than
        // the track list and positions need not match.
        const auto stream = track ? track->GetIStream() : nullptr;
        if (stream) {
            subscriptions.push_back(
                stream->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none));
        }
    }
    return subscriptions;
}

}  // namespace

std::unique_ptr<media::MediaStreamRenderPipelines> TrackSubscriptionRenderPipelineFactory::CreateForWebrtcMediaStream(
    const std::shared_ptr<webrtc::IMediaStream>& stream, const boost::optional<std::shared_ptr<media::IRenderDevice>>&,
    const boost::optional<std::shared_ptr<media::video::IVideoRenderDevice>>&, const Observers&, const Observers&,
    const std::shared_ptr<media::ILatencyMonitor>&, const std::shared_ptr<media::ILatencyMonitor>&,
    const boost::optional<std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>>&,
    const boost::optional<std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>>&,
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>&,
    const std::shared_ptr<PlayoutDelayOverride>&, media::HardwareAcceleratedDecodingMode,
    std::shared_ptr<EffectivePlayoutDelay>*, media::RenderPipelineDecodeMode) const {
    return Subscribe(stream);
}

std::unique_ptr<media::MediaStreamRenderPipelines>
TrackSubscriptionRenderPipelineFactory::CreateForStreamingMediaStream(
    const std::shared_ptr<webrtc::IMediaStream>& stream,
    const std::shared_ptr<media::IPlayerRenderDeviceBuilder>&) const {
    return Subscribe(stream);
}

std::unique_ptr<media::MediaStreamRenderPipelines> TrackSubscriptionRenderPipelineFactory::Subscribe(
    const std::shared_ptr<webrtc::IMediaStream>& stream) {
    Subscriptions audio = SubscribeTo(stream->GetAudioTracks());
    Subscriptions video = SubscribeTo(stream->GetVideoTracks());
    // The combined list is copied before the two lists are moved into the result below. Two audio
    // and one video subscription give three entries here.
    std::vector<std::shared_ptr<webrtc::IStream>> all(audio.begin(), audio.end());
    all.insert(all.end(), video.begin(), video.end());
    return std::make_unique<media::MediaStreamRenderPipelines>(std::move(audio), std::move(video),
                                                               std::make_unique<SubscriptionCloser>(std::move(all)));
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
