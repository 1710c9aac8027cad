#pragma once

#include "Common/Disposable/IDisposable.h"

#include <memory>

namespace tavrin {
namespace media {
namespace audio {
class IAudioPullSource;
namespace apple {

// Where the render devices of the shared graph register their pull sources.
class ICoreAudioRenderDevice {
public:
    virtual ~ICoreAudioRenderDevice() = default;
    // Disposing the result unregisters the source.
    virtual std::unique_ptr<disposable::IDisposable> RegisterPullSource(
        const std::shared_ptr<IAudioPullSource>& source) = 0;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
