#pragma once

#include "Common/Disposable/IDisposable.h"

#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace webrtc {
class IStream;
}  // namespace webrtc
namespace media {

// The render pipelines of one start. Each pipeline is fed by a stream subscription, through which its
// media is muted; destroying the set ends rendering.
class MediaStreamRenderPipelines {
public:
    using StreamSubscriptions = std::vector<std::shared_ptr<webrtc::IStream>>;

    MediaStreamRenderPipelines(StreamSubscriptions audioPipelineSubscriptions,
                               StreamSubscriptions videoPipelineSubscriptions,
                               std::unique_ptr<disposable::IDisposable> pipelines)
        : audioPipelineSubscriptions_(std::move(audioPipelineSubscriptions)),
          videoPipelineSubscriptions_(std::move(videoPipelineSubscriptions)),
          pipelines_(std::move(pipelines)) {}
    MediaStreamRenderPipelines(const MediaStreamRenderPipelines&) = delete;
    MediaStreamRenderPipelines& operator=(const MediaStreamRenderPipelines&) = delete;

    const StreamSubscriptions& GetAudioPipelineSubscriptions() const { return audioPipelineSubscriptions_; }
    const StreamSubscriptions& GetVideoPipelineSubscriptions() const { return videoPipelineSubscriptions_; }

private:
    const StreamSubscriptions audioPipelineSubscriptions_;
    const StreamSubscriptions videoPipelineSubscriptions_;
    const std::unique_ptr<disposable::IDisposable> pipelines_;
};

}  // namespace media
}  // namespace tavrin
