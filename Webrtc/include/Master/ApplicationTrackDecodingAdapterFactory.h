#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// What every application-track decoding adapter is created with; no operations of its own.
struct ApplicationTrackDecodingAdapterFactory {
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
