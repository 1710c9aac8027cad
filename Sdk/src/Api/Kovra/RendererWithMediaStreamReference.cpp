/*
 * Wraps a renderer and holds a media stream pointer beside it, so the stream object lives at least
 * as long as the wrapper. Calls go straight to the inner renderer. Four callback setters also swap
 * the renderer argument, so that the application receives the wrapper, the object it knows. These
 * setters use shared_from_this, so a shared pointer must already own the wrapper.
 */
#include "Api/Kovra/RendererWithMediaStreamReference.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::kovra::RendererStartStatus;
using RendererPointer = std::shared_ptr<tavrin::kovra::Renderer>;

// The renderer must not be null, as every method dereferences it untested. No method here reads
// the stream pointer; holding it is its whole use, so it must not be removed as unused.
RendererWithMediaStreamReference::RendererWithMediaStreamReference(
    std::shared_ptr<tavrin::kovra::Renderer> renderer,
    std::shared_ptr<const tavrin::kovra::MediaStream> mediaStreamReference)
    : renderer_(std::move(renderer)), mediaStreamReference_(std::move(mediaStreamReference)) {}

void RendererWithMediaStreamReference::SetRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback) {
    // The inner renderer keeps the lambda, and the wrapper keeps the inner renderer. Capturing a
    // shared pointer would close that circle and keep both alive.
    const std::weak_ptr<RendererWithMediaStreamReference> weakSelf = shared_from_this();
    renderer_->SetRenderSurfaceReadyCallback([weakSelf, callback](const RendererPointer&, const void* surface) {
        // The locked pointer keeps the wrapper alive during the callback. If the application has
        // already dropped its last reference, lock() gives null and the notification is dropped.
        const auto self = weakSelf.lock();
        if (self && callback) {
            callback(self, surface);
        }
    });
}

void RendererWithMediaStreamReference::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    const std::weak_ptr<RendererWithMediaStreamReference> weakSelf = shared_from_this();
    renderer_->SetDataQualityChangedCallback([weakSelf, callback](const RendererPointer&,
                                                                  const tavrin::kovra::DataQualityStatus& status,
                                                                  const tavrin::kovra::DataQualityReason& reason) {
        const auto self = weakSelf.lock();
        // The inner renderer always receives a non-empty lambda, even for an empty callback, so
        // this test is what makes clearing a callback work; calling an empty std::function would
        // throw.
        if (self && callback) {
            callback(self, status, reason);
        }
    });
}

void RendererWithMediaStreamReference::SetLastVideoFrameRenderedReceivedCallback(
    const LastVideoFrameRenderedReceivedCallback& callback) {
    const std::weak_ptr<RendererWithMediaStreamReference> weakSelf = shared_from_this();
    // The unnamed first argument is the inner renderer. Passing it on would give the application a
    // pointer that does not keep the stream reference alive.
    renderer_->SetLastVideoFrameRenderedReceivedCallback([weakSelf, callback](const RendererPointer&, void* frame) {
        const auto self = weakSelf.lock();
        if (self && callback) {
            callback(self, frame);
        }
    });
}

void RendererWithMediaStreamReference::SetVideoDisplayDimensionsChangedCallback(
    const VideoDisplayDimensionsChangedCallback& callback) {
    const std::weak_ptr<RendererWithMediaStreamReference> weakSelf = shared_from_this();
    renderer_->SetVideoDisplayDimensionsChangedCallback(
        [weakSelf, callback](const RendererPointer&, const tavrin::kovra::Dimensions& dimensions) {
            const auto self = weakSelf.lock();
            if (self && callback) {
                callback(self, dimensions);
            }
        });
}

void RendererWithMediaStreamReference::SetFrameReadyCallback(
    const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& trackToReceiveFramesFrom,
    const FrameReadyForProcessingCallback& callback) {
    // Passed on unchanged, without the weak pointer used above. A callback that captures a shared
    // pointer to this wrapper can therefore keep it alive through the inner renderer.
    renderer_->SetFrameReadyCallback(trackToReceiveFramesFrom, callback);
}

RendererStartStatus RendererWithMediaStreamReference::Start() {
    return renderer_->Start();
}

RendererStartStatus RendererWithMediaStreamReference::Start(const void* renderSurface) {
    return renderer_->Start(renderSurface);
}

RendererStartStatus RendererWithMediaStreamReference::StartSuspended() {
    return renderer_->StartSuspended();
}

RendererStartStatus RendererWithMediaStreamReference::StartSuspended(const void* renderSurface) {
    return renderer_->StartSuspended(renderSurface);
}

void RendererWithMediaStreamReference::Stop() {
    // Leaves the stream reference in place, so the stream object stays alive after a stop until
    // the wrapper is destroyed.
    renderer_->Stop();
}

void RendererWithMediaStreamReference::MuteAudio() {
    renderer_->MuteAudio();
}

void RendererWithMediaStreamReference::UnmuteAudio() {
    renderer_->UnmuteAudio();
}

bool RendererWithMediaStreamReference::IsAudioMuted() const {
    return renderer_->IsAudioMuted();
}

void RendererWithMediaStreamReference::RequestLastVideoFrameRendered() {
    renderer_->RequestLastVideoFrameRendered();
}

tavrin::kovra::Dimensions RendererWithMediaStreamReference::GetVideoDisplayDimensions() const {
    return renderer_->GetVideoDisplayDimensions();
}

tavrin::kovra::RendererStatistics RendererWithMediaStreamReference::GetStats() const {
    return renderer_->GetStats();
}

std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>>
RendererWithMediaStreamReference::GetObservablePlayoutDelay() const {
    return renderer_->GetObservablePlayoutDelay();
}

std::unique_ptr<tavrin::common::Disposable> RendererWithMediaStreamReference::OverridePlayoutDelay(
    const std::chrono::milliseconds& desiredPlayoutDelay) {
    // Ownership of the Disposable goes directly to the caller; the wrapper keeps no record of the
    // override.
    return renderer_->OverridePlayoutDelay(desiredPlayoutDelay);
}

bool RendererWithMediaStreamReference::IsSeekable() const {
    return renderer_->IsSeekable();
}

std::shared_ptr<tavrin::kovra::TimeShift> RendererWithMediaStreamReference::Seek(const TimePoint& timePoint) const {
    return renderer_->Seek(timePoint);
}

std::shared_ptr<tavrin::kovra::TimeShift> RendererWithMediaStreamReference::Seek(
    const std::chrono::milliseconds& offset, tavrin::kovra::SeekOrigin origin) const {
    // Nothing here ties the returned time shift to the wrapper, so a caller that needs the stream
    // reference held must keep the wrapper as well.
    return renderer_->Seek(offset, origin);
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
