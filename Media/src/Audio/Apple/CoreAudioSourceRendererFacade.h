/*
 * Bundles three shared pointers, fixed at construction, and hands out copies of them, so a caller
 * can keep one view alive after the facade is gone.
 */
#pragma once

#include "Audio/Apple/ICoreAudioSourceRenderer.h"

#include <memory>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

class CoreAudioSourceRendererFacade final : public ICoreAudioSourceRenderer {
public:
    // Nothing checks that the three belong together or are non-null; the creator has to pass views
    // of the same renderer.
    CoreAudioSourceRendererFacade(std::shared_ptr<ICoreAudioDevice> device, std::shared_ptr<IMediaSource> source,
                                  std::shared_ptr<ICoreAudioRenderDevice> renderDevice)
        : device_(std::move(device)), source_(std::move(source)), renderDevice_(std::move(renderDevice)) {}

    std::shared_ptr<IMediaSource> GetMediaSource() const override { return source_; }
    std::shared_ptr<ICoreAudioRenderDevice> GetRenderDevice() const override { return renderDevice_; }
    std::shared_ptr<ICoreAudioDevice> GetCoreAudioDevice() const override { return device_; }

private:
    // Const members, so the getters need no lock.
    const std::shared_ptr<ICoreAudioDevice> device_;
    const std::shared_ptr<IMediaSource> source_;
    const std::shared_ptr<ICoreAudioRenderDevice> renderDevice_;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
