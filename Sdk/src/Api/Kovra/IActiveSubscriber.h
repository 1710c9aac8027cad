#pragma once

#include "Common/Event/EventHandler.h"
#include "Sdk/Kovra/MediaStream.h"

#include <memory>
#include <string>

namespace tavrin {
namespace disposable {
class IDisposable;
}  // namespace disposable
namespace threading {
template <typename T>
class IFuture;
}  // namespace threading

namespace sdk {
namespace api {
namespace kovra {

// A subscribed stream as the streaming session manages it.
class IActiveSubscriber : public tavrin::kovra::MediaStream {
public:
    using StopEventHandler = event::EventHandler<const std::shared_ptr<IActiveSubscriber>&, const std::string&>;

    virtual void End(const std::string& reason) = 0;
    // The listener runs on the stopping thread once the stream has been stopped.
    virtual std::unique_ptr<disposable::IDisposable> RegisterStopEventHandler(
        const StopEventHandler::InternalDelegateType& delegate) = 0;
    // Releases the subscription's transport; every call returns the same future.
    virtual std::shared_ptr<threading::IFuture<void>> EnsureCleanup() = 0;
    // Kept alive as long as this object.
    virtual void AddDisposable(std::unique_ptr<disposable::IDisposable>&& disposable) = 0;
    // Whether the stream is to end when the application enters the background without background audio.
    virtual bool EndStreamWhenBackgroundingWithoutAudioPermissions() const = 0;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
