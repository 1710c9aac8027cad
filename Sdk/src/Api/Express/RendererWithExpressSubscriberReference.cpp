/*
 * Passes renderer calls on to an inner renderer while keeping a share in a subscriber. Most
 * callback setters go through Wrap, which puts this object in the place of the renderer argument;
 * the frame callback is handed on unchanged. The wrapped callbacks hold this object weakly, so the
 * inner renderer does not keep its own wrapper alive. Playback state such as muting stays in the
 * inner renderer, and nothing is cached here.
 */
#include "Api/Express/RendererWithExpressSubscriberReference.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The renderer must not be null, since the forwarding methods dereference it without a check. The
// subscriber is only held and released; no method calls it.
RendererWithExpressSubscriberReference::RendererWithExpressSubscriberReference(
    std::shared_ptr<tavrin::kovra::Renderer> renderer, std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber)
    : renderer_(std::move(renderer)), subscriber_(std::move(subscriber)) {}

// Members are destroyed in reverse order of declaration, which gives the same order as long as
// subscriber_ is declared last. The explicit resets keep that order even if the fields are
// rearranged. Each reset drops only this object's share, so a subscriber with another owner lives
// on.
RendererWithExpressSubscriberReference::~RendererWithExpressSubscriberReference() {
    // The subscriber goes first: its destruction stops the renderer that is still held here.
    subscriber_.reset();
    renderer_.reset();
}

// Args is deduced from the callback type, so one template serves callbacks with and without
// further arguments. Its body is in this source file, so it can be instantiated only from here.
template <typename... Args>
std::function<void(const std::shared_ptr<tavrin::kovra::Renderer>&, Args...)>
RendererWithExpressSubscriberReference::Wrap(
    const std::function<void(const std::shared_ptr<tavrin::kovra::Renderer>&, Args...)>& callback) {
    // A shared pointer here would close a cycle: this object holds renderer_, renderer_ holds the
    // callback, and the callback would hold this object. The destructor would then not run, and
    // the subscriber would not be released.
    const std::weak_ptr<RendererWithExpressSubscriberReference> weakThis = shared_from_this();
    return [weakThis, callback](const std::shared_ptr<tavrin::kovra::Renderer>& /*inner*/, Args... args) {
        // The lock keeps this object alive while the callback runs. If the application lets go of
        // its last reference meanwhile, the destructor runs on this thread once the callback has
        // returned.
        const auto self = weakThis.lock();
        // The wrapper is never empty itself, even when an empty callback is set, so the inner
        // renderer may call it. This test makes such a call do nothing instead of throwing
        // bad_function_call.
        if (self && callback) {
            callback(self, args...);
        }
    };
}

void RendererWithExpressSubscriberReference::SetRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback) {
    renderer_->SetRenderSurfaceReadyCallback(Wrap(callback));
}

void RendererWithExpressSubscriberReference::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    renderer_->SetDataQualityChangedCallback(Wrap(callback));
}

void RendererWithExpressSubscriberReference::SetLastVideoFrameRenderedReceivedCallback(
    const LastVideoFrameRenderedReceivedCallback& callback) {
    renderer_->SetLastVideoFrameRenderedReceivedCallback(Wrap(callback));
}

void RendererWithExpressSubscriberReference::SetVideoDisplayDimensionsChangedCallback(
    const VideoDisplayDimensionsChangedCallback& callback) {
    renderer_->SetVideoDisplayDimensionsChangedCallback(Wrap(callback));
}

void RendererWithExpressSubscriberReference::SetFrameReadyCallback(
    const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& trackToReceiveFramesFrom,
    const FrameReadyForProcessingCallback& callback) {
    // Not wrapped, so this setter needs no shared ownership of this object, and the callback is
    // not dropped when this object goes.
    renderer_->SetFrameReadyCallback(trackToReceiveFramesFrom, callback);
}

tavrin::kovra::RendererStartStatus RendererWithExpressSubscriberReference::Start() {
    return renderer_->Start();
}

tavrin::kovra::RendererStartStatus RendererWithExpressSubscriberReference::Start(const void* renderSurface) {
    return renderer_->Start(renderSurface);
}

tavrin::kovra::RendererStartStatus RendererWithExpressSubscriberReference::StartSuspended() {
    return renderer_->StartSuspended();
}

tavrin::kovra::RendererStartStatus RendererWithExpressSubscriberReference::StartSuspended(const void* renderSurface) {
    return renderer_->StartSuspended(renderSurface);
}

void RendererWithExpressSubscriberReference::Stop() {
    renderer_->Stop();
}

void RendererWithExpressSubscriberReference::MuteAudio() {
    renderer_->MuteAudio();
}

void RendererWithExpressSubscriberReference::UnmuteAudio() {
    renderer_->UnmuteAudio();
}

bool RendererWithExpressSubscriberReference::IsAudioMuted() const {
    return renderer_->IsAudioMuted();
}

void RendererWithExpressSubscriberReference::RequestLastVideoFrameRendered() {
    renderer_->RequestLastVideoFrameRendered();
}

tavrin::kovra::Dimensions RendererWithExpressSubscriberReference::GetVideoDisplayDimensions() const {
    return renderer_->GetVideoDisplayDimensions();
}

tavrin::kovra::RendererStatistics RendererWithExpressSubscriberReference::GetStats() const {
    return renderer_->GetStats();
}

std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>>
RendererWithExpressSubscriberReference::GetObservablePlayoutDelay() const {
    // The result comes straight from the inner renderer and adds no reference to this object, so
    // whoever wants the subscription to last must keep the renderer as well.
    return renderer_->GetObservablePlayoutDelay();
}

std::unique_ptr<tavrin::common::Disposable> RendererWithExpressSubscriberReference::OverridePlayoutDelay(
    const std::chrono::milliseconds& desiredPlayoutDelay) {
    return renderer_->OverridePlayoutDelay(desiredPlayoutDelay);
}

bool RendererWithExpressSubscriberReference::IsSeekable() const {
    return renderer_->IsSeekable();
}

std::shared_ptr<tavrin::kovra::TimeShift> RendererWithExpressSubscriberReference::Seek(
    const TimePoint& timePoint) const {
    return renderer_->Seek(timePoint);
}

std::shared_ptr<tavrin::kovra::TimeShift> RendererWithExpressSubscriberReference::Seek(
    const std::chrono::milliseconds& offset, tavrin::kovra::SeekOrigin origin) const {
    return renderer_->Seek(offset, origin);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
