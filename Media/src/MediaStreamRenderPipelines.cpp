/*
 * Keeps a stream's audio and video pipelines together with their subscriptions, so that they can
 * be disposed and destroyed as one. The contents come either as two lists of pipelines, from which
 * the subscriptions are read, or as ready subscription lists with one disposable standing for all
 * pipelines.
 */
#include "Media/MediaStreamRenderPipelines.h"

#include "Common/System/Checks.h"
#include "Webrtc/IStreamSubscription.h"

namespace tavrin {
namespace media {
namespace {

MediaStreamRenderPipelines::StreamSubscriptions SubscriptionsOf(const MediaStreamRenderPipelines::Pipelines& list) {
    MediaStreamRenderPipelines::StreamSubscriptions subscriptions;
    subscriptions.reserve(list.size());
    for (const auto& pipeline : list) {
        subscriptions.push_back(pipeline->GetSubscription());
    }
    return subscriptions;
}

// Empties the caller's entries but not its list, which keeps its length and holds nulls
// afterwards. Null entries are dropped and a null list counts as empty.
void MoveInto(MediaStreamRenderPipelines::Pipelines* from, MediaStreamRenderPipelines::Pipelines* to) {
    if (from == nullptr) {
        return;
    }
    for (auto& pipeline : *from) {
        if (pipeline) {
            to->push_back(std::move(pipeline));
        }
    }
}

}  // namespace

MediaStreamRenderPipelines::MediaStreamRenderPipelines(Pipelines* audioPipelines, Pipelines* videoPipelines) {
    MoveInto(audioPipelines, &audioPipelines_);
    MoveInto(videoPipelines, &videoPipelines_);
    // Must follow the moves: the members hold no null pipelines, so each can be asked for its
    // subscription, and both lists keep the same order.
    audioPipelineSubscriptions_ = SubscriptionsOf(audioPipelines_);
    videoPipelineSubscriptions_ = SubscriptionsOf(videoPipelines_);
}

MediaStreamRenderPipelines::MediaStreamRenderPipelines(StreamSubscriptions audioPipelineSubscriptions,
                                                       StreamSubscriptions videoPipelineSubscriptions,
                                                       std::unique_ptr<disposable::IDisposable> pipelines)
    : audioPipelineSubscriptions_(std::move(audioPipelineSubscriptions)),
      videoPipelineSubscriptions_(std::move(videoPipelineSubscriptions)),
      pipelines_(std::move(pipelines)) {}

MediaStreamRenderPipelines::~MediaStreamRenderPipelines() {
    // Fixes the release order as the combined disposable, then video, then audio, whatever the
    // order of the member declarations.
    pipelines_.reset();
    videoPipelines_.clear();
    audioPipelines_.clear();
}

std::unique_ptr<disposable::IDisposable> MediaStreamRenderPipelines::Clone() const {
    TAVRIN_FAIL("Clone() is not supported");
}

// Disposes without releasing: the pipelines remain in their lists until destruction.
void MediaStreamRenderPipelines::Dispose() {
    for (const auto& pipeline : audioPipelines_) {
        pipeline->Dispose();
    }
    for (const auto& pipeline : videoPipelines_) {
        pipeline->Dispose();
    }
    if (pipelines_) {
        pipelines_->Dispose();
    }
}

}  // namespace media
}  // namespace tavrin
