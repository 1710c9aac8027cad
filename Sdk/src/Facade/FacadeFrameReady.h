#pragma once

#include "Sdk/Facade/TavrinFrameNotificationWrapper.h"
#include "Sdk/Kovra/FrameNotification.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace facade {

// The core's frame-ready callback over the application's function: one frame-notification wrapper for the
// registration, pointed at each frame while the function runs and reset when it returns or throws, so a
// frame costs no allocation.
class FacadeFrameReady {
public:
    using Callback = std::function<void(const std::shared_ptr<TavrinFrameNotificationWrapper>& frameNotification)>;

    // An empty function gives an empty callback, which removes the registration.
    static std::function<void(const tavrin::kovra::FrameNotification&)> Over(const Callback& callback);
};

}  // namespace facade
}  // namespace tavrin
