/*
 * Wraps a renderer so that a start which returns Ok is followed at once by muting, and so that the
 * application's callbacks see the wrapper in place of the renderer inside. All four start variants
 * pass their status through one helper that does the muting. Four callback setters share a
 * template that keeps the callback under a mutex and registers a forwarding function; the other
 * calls go straight through.
 */
#include "Api/Kovra/DefaultAudioMutedRendererDecorator.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::kovra::RendererStartStatus;

// The renderer must not be null, as the methods here dereference it without a check.
DefaultAudioMutedRendererDecorator::DefaultAudioMutedRendererDecorator(
    std::shared_ptr<tavrin::kovra::Renderer> renderer)
    : renderer_(std::move(renderer)) {}

template <typename... Args>
void DefaultAudioMutedRendererDecorator::Retarget(CallbackOf<Args...> DefaultAudioMutedRendererDecorator::*stored,
                                                  const CallbackOf<Args...>& callback,
                                                  void (tavrin::kovra::Renderer::*setter)(const CallbackOf<Args...>&)) {
    {
        // Storing comes before registering, so an event raised as soon as the setter runs already
        // finds the new callback. The lock ends with this block because the setter might call back
        // at once, and one thread cannot lock a std::mutex twice.
        std::lock_guard<std::mutex> lock(callbacksMutex_);
        this->*stored = callback;
    }
    // A strong pointer here would make a cycle, decorator to renderer to function to decorator,
    // and neither object would be released.
    const std::weak_ptr<DefaultAudioMutedRendererDecorator> weakSelf = shared_from_this();
    (renderer_.get()->*setter)([weakSelf, stored](const std::shared_ptr<tavrin::kovra::Renderer>&, Args... args) {
        const std::shared_ptr<DefaultAudioMutedRendererDecorator> self = weakSelf.lock();
        if (!self) {
            return;
        }
        // The callback is read when the event comes, not at registration. Running a copy lets the
        // application replace the callback from inside it: the setter can take the mutex, and the
        // running function is not destroyed under itself.
        CallbackOf<Args...> target;
        {
            std::lock_guard<std::mutex> lock(self->callbacksMutex_);
            target = (*self).*stored;
        }
        // An empty callback still has the forwarding function registered; its events end here.
        if (target) {
            target(self, args...);
        }
    });
}

void DefaultAudioMutedRendererDecorator::SetRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback) {
    Retarget(&DefaultAudioMutedRendererDecorator::renderSurfaceReadyCallback_, callback,
             &tavrin::kovra::Renderer::SetRenderSurfaceReadyCallback);
}

void DefaultAudioMutedRendererDecorator::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    Retarget(&DefaultAudioMutedRendererDecorator::dataQualityChangedCallback_, callback,
             &tavrin::kovra::Renderer::SetDataQualityChangedCallback);
}

void DefaultAudioMutedRendererDecorator::SetLastVideoFrameRenderedReceivedCallback(
    const LastVideoFrameRenderedReceivedCallback& callback) {
    Retarget(&DefaultAudioMutedRendererDecorator::lastVideoFrameRenderedReceivedCallback_, callback,
             &tavrin::kovra::Renderer::SetLastVideoFrameRenderedReceivedCallback);
}

void DefaultAudioMutedRendererDecorator::SetVideoDisplayDimensionsChangedCallback(
    const VideoDisplayDimensionsChangedCallback& callback) {
    Retarget(&DefaultAudioMutedRendererDecorator::videoDisplayDimensionsChangedCallback_, callback,
             &tavrin::kovra::Renderer::SetVideoDisplayDimensionsChangedCallback);
}

// Does not go through Retarget: the callback and its track are handed on with no copy kept here,
// so the check that the decorator is still alive does not apply.
void DefaultAudioMutedRendererDecorator::SetFrameReadyCallback(
    const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& trackToReceiveFramesFrom,
    const FrameReadyForProcessingCallback& callback) {
    renderer_->SetFrameReadyCallback(trackToReceiveFramesFrom, callback);
}

// Any status other than Ok leaves the mute state as it was and is returned unchanged. For example,
// UnmuteAudio, Stop and then a Start that returns Ok end with the audio muted again.
RendererStartStatus DefaultAudioMutedRendererDecorator::MuteAfterSuccessfulStart(RendererStartStatus status) {
    if (status == RendererStartStatus::Ok) {
        renderer_->MuteAudio();
    }
    return status;
}

RendererStartStatus DefaultAudioMutedRendererDecorator::Start() {
    return MuteAfterSuccessfulStart(renderer_->Start());
}

RendererStartStatus DefaultAudioMutedRendererDecorator::Start(const void* renderSurface) {
    return MuteAfterSuccessfulStart(renderer_->Start(renderSurface));
}

RendererStartStatus DefaultAudioMutedRendererDecorator::StartSuspended() {
    return MuteAfterSuccessfulStart(renderer_->StartSuspended());
}

RendererStartStatus DefaultAudioMutedRendererDecorator::StartSuspended(const void* renderSurface) {
    return MuteAfterSuccessfulStart(renderer_->StartSuspended(renderSurface));
}

void DefaultAudioMutedRendererDecorator::Stop() {
    renderer_->Stop();
}

void DefaultAudioMutedRendererDecorator::MuteAudio() {
    renderer_->MuteAudio();
}

void DefaultAudioMutedRendererDecorator::UnmuteAudio() {
    renderer_->UnmuteAudio();
}

bool DefaultAudioMutedRendererDecorator::IsAudioMuted() const {
    return renderer_->IsAudioMuted();
}

void DefaultAudioMutedRendererDecorator::RequestLastVideoFrameRendered() {
    renderer_->RequestLastVideoFrameRendered();
}

tavrin::kovra::Dimensions DefaultAudioMutedRendererDecorator::GetVideoDisplayDimensions() const {
    return renderer_->GetVideoDisplayDimensions();
}

tavrin::kovra::RendererStatistics DefaultAudioMutedRendererDecorator::GetStats() const {
    return renderer_->GetStats();
}

std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>>
DefaultAudioMutedRendererDecorator::GetObservablePlayoutDelay() const {
    return renderer_->GetObservablePlayoutDelay();
}

std::unique_ptr<tavrin::common::Disposable> DefaultAudioMutedRendererDecorator::OverridePlayoutDelay(
    const std::chrono::milliseconds& desiredPlayoutDelay) {
    return renderer_->OverridePlayoutDelay(desiredPlayoutDelay);
}

bool DefaultAudioMutedRendererDecorator::IsSeekable() const {
    return renderer_->IsSeekable();
}

std::shared_ptr<tavrin::kovra::TimeShift> DefaultAudioMutedRendererDecorator::Seek(const TimePoint& timePoint) const {
    return renderer_->Seek(timePoint);
}

std::shared_ptr<tavrin::kovra::TimeShift> DefaultAudioMutedRendererDecorator::Seek(
    const std::chrono::milliseconds& offset, tavrin::kovra::SeekOrigin origin) const {
    return renderer_->Seek(offset, origin);
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
