#pragma once

#include "Sdk/Kovra/MediaStreamTrack.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace express {

// The handle of a subscribed stream that the application holds; releasing it ends the subscription unless
// the renderer handed out with it is still held.
class ExpressSubscriber {
public:
    virtual ~ExpressSubscriber() = default;

    // Renderers made here belong to the caller.
    virtual std::shared_ptr<kovra::Renderer> CreateRenderer() = 0;
    virtual std::shared_ptr<kovra::Renderer> CreateRenderer(const kovra::RendererOptions& options) = 0;
    virtual std::vector<std::shared_ptr<kovra::MediaStreamTrack>> GetAudioTracks() const = 0;
    virtual std::vector<std::shared_ptr<kovra::MediaStreamTrack>> GetVideoTracks() const = 0;
    virtual std::vector<std::shared_ptr<kovra::MediaStreamTrack>> GetTracks() const = 0;
    virtual bool HasEnded() const = 0;
    virtual void Stop(const std::string& reason) = 0;
    virtual void EnableAudio() = 0;
    virtual void DisableAudio() = 0;
    virtual void EnableVideo() = 0;
    virtual void DisableVideo() = 0;
};

}  // namespace express
}  // namespace tavrin
