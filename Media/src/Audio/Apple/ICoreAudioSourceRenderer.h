#pragma once

#include <memory>

namespace tavrin {
namespace media {
class IMediaSource;
namespace audio {
namespace apple {

class ICoreAudioDevice;
class ICoreAudioRenderDevice;

// The three views of the one microphone source and audio renderer of the shared graph.
class ICoreAudioSourceRenderer {
public:
    virtual ~ICoreAudioSourceRenderer() = default;
    virtual std::shared_ptr<IMediaSource> GetMediaSource() const = 0;
    virtual std::shared_ptr<ICoreAudioRenderDevice> GetRenderDevice() const = 0;
    virtual std::shared_ptr<ICoreAudioDevice> GetCoreAudioDevice() const = 0;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
