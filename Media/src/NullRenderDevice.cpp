/*
 * Gives playback a render device that renders nothing: each event reported to its state is
 * swallowed, and each registration yields a null handle. The state object is created once, in the
 * constructor, and held through a shared pointer.
 */
#include "Media/NullRenderDevice.h"

#include "Media/IRenderDeviceState.h"

namespace tavrin {
namespace media {

namespace {

// Keeps no handler and raises nothing; registrations are empty.
class NullRenderDeviceState final : public IRenderDeviceState {
public:
    // The null result means there is nothing to dispose, so whoever keeps the handle must test it
    // before calling Dispose. The two registrations below do the same.
    std::unique_ptr<disposable::IDisposable> RegisterFailureEventHandler(
        const FailureEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterPlaybackStatusChangedEventHandler(
        const PlaybackStatusEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    std::unique_ptr<disposable::IDisposable> RegisterStreamTimeChangedEventHandler(
        const StreamTimeEventHandler::InternalDelegateType&) override {
        return nullptr;
    }
    void OnFailureEvent(const RenderDeviceFailureType&, const std::string&) override {}
    void OnPlaybackStatusChangedEvent(const RenderDevicePlaybackStatus&) override {}
    void OnStreamTimeChangedEvent(const std::chrono::microseconds&) override {}
};

}  // namespace

NullRenderDevice::NullRenderDevice() : state_(std::make_shared<NullRenderDeviceState>()) {}

}  // namespace media
}  // namespace tavrin
