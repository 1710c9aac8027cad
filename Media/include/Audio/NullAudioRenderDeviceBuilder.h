#pragma once

#include "Media/Audio/IAudioRenderDeviceBuilder.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {
namespace audio {

// Builds audio render devices that play nothing.
class NullAudioRenderDeviceBuilder final : public IAudioRenderDeviceBuilder {
public:
    explicit NullAudioRenderDeviceBuilder(const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
        : eventHandlerFactory_(eventHandlerFactory) {}

private:
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
