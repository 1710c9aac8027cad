#pragma once

#include "Media/MediaStreamRenderPipeline.h"

#include "Common/Disposable/IDisposable.h"

#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace webrtc {
class IStream;
}  // namespace webrtc
namespace media {

// The render pipelines of one media stream. Each pipeline is fed by a stream subscription, through which its
// media is muted; destroying the set ends rendering, the video pipelines first.
class MediaStreamRenderPipelines final : public disposable::IDisposable {
public:
    using Pipelines = std::vector<std::unique_ptr<MediaStreamRenderPipeline>>;
    using StreamSubscriptions = std::vector<std::shared_ptr<webrtc::IStream>>;

    // Takes every pipeline of both lists, in order; the given lists keep empty pointers.
    MediaStreamRenderPipelines(Pipelines* audioPipelines, Pipelines* videoPipelines);
    // Pipelines known only by their subscriptions, all held by one disposable.
    MediaStreamRenderPipelines(StreamSubscriptions audioPipelineSubscriptions,
                               StreamSubscriptions videoPipelineSubscriptions,
                               std::unique_ptr<disposable::IDisposable> pipelines);
    ~MediaStreamRenderPipelines() override;
    MediaStreamRenderPipelines(const MediaStreamRenderPipelines&) = delete;
    MediaStreamRenderPipelines& operator=(const MediaStreamRenderPipelines&) = delete;

    // Fails with TavrinException: the pipelines cannot be copied.
    std::unique_ptr<disposable::IDisposable> Clone() const override;
    // The audio pipelines, then the video pipelines, each list in order.
    void Dispose() override;

    const Pipelines& GetAudioPipelines() const { return audioPipelines_; }
    const Pipelines& GetVideoPipelines() const { return videoPipelines_; }
    const StreamSubscriptions& GetAudioPipelineSubscriptions() const { return audioPipelineSubscriptions_; }
    const StreamSubscriptions& GetVideoPipelineSubscriptions() const { return videoPipelineSubscriptions_; }

private:
    Pipelines audioPipelines_;
    Pipelines videoPipelines_;
    StreamSubscriptions audioPipelineSubscriptions_;
    StreamSubscriptions videoPipelineSubscriptions_;
    std::unique_ptr<disposable::IDisposable> pipelines_;
};

}  // namespace media
}  // namespace tavrin
