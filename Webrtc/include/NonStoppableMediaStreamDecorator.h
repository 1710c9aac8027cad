#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Webrtc/IMediaStreamDecorator.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Wraps each stream so that Stop through the wrapper leaves the stream and its tracks running.
class NonStoppableMediaStreamDecorator final : public IMediaStreamDecorator {
public:
    NonStoppableMediaStreamDecorator(const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : eventHandlerFactory_(eventHandlerFactory), disposableFactory_(disposableFactory) {}

    // A new wrapper at every call.
    std::shared_ptr<IMediaStream> Decorate(const std::shared_ptr<IMediaStream>& stream) const override;

private:
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
