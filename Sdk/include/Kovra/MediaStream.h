#pragma once

#include "Sdk/Common/Observable.h"
#include "Sdk/Kovra/MediaStreamEndedInfo.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/StreamEndedReason.h"
#include "Sdk/Kovra/StreamEndedState.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace kovra {

class MediaStreamTrack;
class Renderer;

// A local or subscribed stream of media tracks.
class MediaStream {
public:
    using StreamEndedCallback = std::function<void(const std::shared_ptr<MediaStream>& mediaStream,
                                                   StreamEndedReason reason, const std::string& reasonDescription)>;

    virtual ~MediaStream() = default;

    virtual void Stop(const std::string& reason) = 0;
    virtual void SetStreamEndedCallback(const StreamEndedCallback& callback) = 0;
    // A renderer that is not started yet: set its callbacks, then Start it (see Renderer).
    virtual std::shared_ptr<Renderer> CreateRenderer() const = 0;
    virtual std::shared_ptr<Renderer> CreateRenderer(const RendererOptions& options) const = 0;
    virtual std::vector<std::shared_ptr<MediaStreamTrack>> GetAudioTracks() const = 0;
    virtual std::vector<std::shared_ptr<MediaStreamTrack>> GetVideoTracks() const = 0;
    virtual std::vector<std::shared_ptr<MediaStreamTrack>> GetTracks() const = 0;
    virtual StreamEndedState HasEnded() const = 0;
    virtual std::shared_ptr<common::Observable<MediaStreamEndedInfo>> GetObservableEndedInfo() const = 0;
};

}  // namespace kovra
}  // namespace tavrin
