#pragma once

#include "Sdk/Express/ExpressSubscriber.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace facade {

class TavrinMediaStreamTrackWrapper;
class TavrinRendererOptions;
class TavrinRendererWrapper;

// The application's handle on a subscription of the Express objects.
class TavrinExpressSubscriberWrapper {
public:
    using Tracks = std::vector<std::shared_ptr<TavrinMediaStreamTrackWrapper>>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinExpressSubscriberWrapper(const std::shared_ptr<express::ExpressSubscriber>& expressSubscriber);

    // Null when the subscriber makes no renderer.
    std::shared_ptr<TavrinRendererWrapper> createRenderer();
    // Absent options give the default renderer options.
    std::shared_ptr<TavrinRendererWrapper> createRenderer(const std::shared_ptr<TavrinRendererOptions>& options);
    Tracks getAudioTracks() const;
    Tracks getVideoTracks() const;
    Tracks getTracks() const;
    void stop();
    void enableAudio();
    void disableAudio();
    void enableVideo();
    void disableVideo();

    const std::shared_ptr<express::ExpressSubscriber>* expressSubscriber() const { return &wrappedExpressSubscriber_; }

    static Tracks convertToArray(const std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>& tracks);

private:
    const std::shared_ptr<express::ExpressSubscriber> wrappedExpressSubscriber_;
};

}  // namespace facade
}  // namespace tavrin
