/*
 * Creates the shared source renderer lazily and keeps it for later callers. The constructor only
 * supplies the dependencies; GetSharedInstance does the making, with the mutex and the cached
 * pointer as its state. The cache belongs to the factory object, so code that must share one graph
 * has to share one factory.
 */
#pragma once

#include <memory>
#include <mutex>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace os {
class IAppPermissions;
namespace event {
// This is tavrin::os::event, a different namespace from the tavrin::event above, hence the
// spelled-out os::event in the members below.
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace threading {
class IDispatcherFactory;
class ProducerConsumerThreadFactory;
}  // namespace threading
namespace media {
class IDeviceIdCompositionStrategy;
class ISourceDeviceEnumerator;
namespace audio {
namespace apple {

class IAudioSession;
class ICoreAudioSourceRenderer;

// Makes, on first demand, the one audio graph with its dispatcher and pull-source registry and the
// one microphone source and audio renderer over it, and hands the same bundle out afterwards.
class CoreAudioVpioSourceRendererFactory final {
public:
    // Before C++17, binding this constant to a const reference, as a forwarding call like
    // make_shared does, also needs a definition outside the class.
    static constexpr size_t kDispatcherCapacity = 10;
    static constexpr const char* kDispatcherName = "AudioGraph";

    CoreAudioVpioSourceRendererFactory(
        std::shared_ptr<IAudioSession> audioSession,
        std::shared_ptr<const IDeviceIdCompositionStrategy> deviceIdCompositionStrategy,
        std::shared_ptr<const memory::BufferFactory> bufferFactory,
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
        std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
        std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
        std::shared_ptr<threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory,
        std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
        std::shared_ptr<const environment::ITimeProvider> timeProvider,
        std::shared_ptr<const ISourceDeviceEnumerator> sourceDeviceEnumerator,
        std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
        std::shared_ptr<const os::IAppPermissions> appPermissions,
        std::shared_ptr<const observable::ObservableFactory> observableFactory,
        std::shared_ptr<logging::Logger> logger);

    // Const for callers although the first call fills the cache, which is why the cache and its
    // mutex are mutable. The caller gets shared ownership, so the renderer can outlive this
    // factory.
    std::shared_ptr<ICoreAudioSourceRenderer> GetSharedInstance() const;

private:
    // IosAudioSession refuses a second live instance in the process, so this has to be the same
    // session object that the rest of the audio layer uses.
    const std::shared_ptr<IAudioSession> audioSession_;
    const std::shared_ptr<const IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const ISourceDeviceEnumerator> sourceDeviceEnumerator_;
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    const std::shared_ptr<const os::IAppPermissions> appPermissions_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Not recursive: code that runs while it is held must not call GetSharedInstance on the same
    // factory again, or the thread can block on itself.
    mutable std::mutex mutex_;
    // Empty until the first demand. Declared last and so destroyed first, which releases the
    // factory's reference to the renderer while the dependencies above are still held.
    mutable std::shared_ptr<ICoreAudioSourceRenderer> sharedInstance_;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
