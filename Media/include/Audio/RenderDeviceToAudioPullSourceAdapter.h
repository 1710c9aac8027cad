#pragma once

#include "Media/Audio/IAudioPullSource.h"
#include "Media/IRenderDevice.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace audio {
class AudioPlaybackQueue;

// The render device at the end of an audio render pipeline that the audio device pulls from:
// rendered audio goes into the queue (dropped, silently, when it is full), pulled bytes come out.
class RenderDeviceToAudioPullSourceAdapter final : public IAudioPullSource, public IRenderDevice {
public:
    RenderDeviceToAudioPullSourceAdapter(const std::shared_ptr<AudioPlaybackQueue>& queue,
                                         const std::shared_ptr<IRenderDeviceState>& state,
                                         const std::shared_ptr<logging::Logger>& logger)
        : queue_(queue), state_(state), logger_(logger) {}

    bool TryCopyTo(void* destination, size_t numberOfBytes) override;
    size_t GetNumberOfBytesAvailable() const override;
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override;
    std::shared_ptr<IRenderDeviceState> GetState() const override { return state_; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

private:
    const std::shared_ptr<AudioPlaybackQueue> queue_;
    const std::shared_ptr<IRenderDeviceState> state_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
