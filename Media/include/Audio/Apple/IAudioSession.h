#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Observable/IObservable.h"
#include "Media/Audio/Apple/AudioSessionState.h"
#include "Media/MediaStatus.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

// The platform audio session as the device audio layer uses it: two configurations (playback with
// recording, playback only), activation, the hardware rate, and the events of routes and resets.
// Publishes its activation state; a new subscriber receives the current state at once. Rates are in
// hertz.
class IAudioSession : public observable::IObservable<AudioSessionState, MediaStatus> {
public:
    using Listener = event::EventHandler<>::InternalDelegateType;

    virtual MediaStatus SetupPlaybackRecord(const uint64_t& preferredSampleRate, const uint64_t& framesPerSecond) = 0;
    virtual MediaStatus SetupPlaybackOnly(const uint64_t& framesPerSecond) = 0;
    virtual MediaStatus TeardownPlaybackRecord() = 0;
    virtual MediaStatus TeardownPlaybackOnly() = 0;
    virtual MediaStatus AllowActive() = 0;
    virtual bool TryGetHardwareSampleRate(uint64_t* hardwareSampleRate) const = 0;
    virtual MediaStatus MatchPerferredWithHardwareSampleRate() = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterSourceDeviceDisconnectedEventHandler(
        const Listener& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterSourceDeviceConnectedEventHandler(
        const Listener& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterMediaServicesResetEventHandler(
        const Listener& listener) = 0;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
