/*
 * Builds the whole capture and playback stack on the first request and returns that same instance
 * afterwards. GetSharedInstance wires the parts from the bottom up: dispatcher and pull source
 * registry, then the graph, then the renderer on top of it, and last the controllers and facades
 * through which callers reach the renderer. The constructor just stores the dependencies, so no
 * audio object exists until someone asks. A mutex covers check and construction together, so
 * concurrent first callers get one stack.
 */
#include "Media/Audio/Apple/CoreAudioVpioSourceRendererFactory.h"

#include "Audio/Apple/AudioGraph.h"
#include "Audio/Apple/CoreAudioSourceRenderer.h"
#include "Audio/Apple/CoreAudioSourceRendererFacade.h"

#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Media/Audio/Apple/IAudioSession.h"
#include "Media/Audio/AudioPullSourceRegistry.h"
#include "Media/Audio/AudioSourceController.h"
#include "Media/MediaSourceFacade.h"
#include "Media/MediaSourceStartStopController.h"

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

CoreAudioVpioSourceRendererFactory::CoreAudioVpioSourceRendererFactory(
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
    std::shared_ptr<const observable::ObservableFactory> observableFactory, std::shared_ptr<logging::Logger> logger)
    : audioSession_(std::move(audioSession)),
      deviceIdCompositionStrategy_(std::move(deviceIdCompositionStrategy)),
      bufferFactory_(std::move(bufferFactory)),
      disposableFactory_(std::move(disposableFactory)),
      eventHandlerFactory_(std::move(eventHandlerFactory)),
      payloadFactory_(std::move(payloadFactory)),
      producerConsumerThreadFactory_(std::move(producerConsumerThreadFactory)),
      dispatcherFactory_(std::move(dispatcherFactory)),
      timeProvider_(std::move(timeProvider)),
      sourceDeviceEnumerator_(std::move(sourceDeviceEnumerator)),
      applicationStatusChangeNotifier_(std::move(applicationStatusChangeNotifier)),
      appPermissions_(std::move(appPermissions)),
      observableFactory_(std::move(observableFactory)),
      logger_(std::move(logger)) {}

// Later callers wait while the first one builds. The factory keeps a strong reference, so the
// stack outlives callers that let go of theirs.
std::shared_ptr<ICoreAudioSourceRenderer> CoreAudioVpioSourceRendererFactory::GetSharedInstance() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sharedInstance_) {
        return sharedInstance_;
    }
    // Three layers, from the inside out: a bounded queue dispatcher that fails on overflow instead
    // of dropping or blocking, a wrapper for calls from several threads, and one that lets a
    // caller wait for its work to finish.
    const auto dispatcher = dispatcherFactory_->CreateWaitableDispatcher(
        dispatcherFactory_->EnsureThreadSafety(dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
            kDispatcherCapacity, kDispatcherName, threading::ProducerConsumerOverflowPolicy::Fail, false)));
    const auto registry = std::make_shared<AudioPullSourceRegistry>(eventHandlerFactory_, disposableFactory_);
    const auto graph =
        AudioGraph::Create(observableFactory_, registry, audioSession_, sourceDeviceEnumerator_, dispatcher,
                           deviceIdCompositionStrategy_, bufferFactory_, payloadFactory_, timeProvider_,
                           disposableFactory_, applicationStatusChangeNotifier_, appPermissions_, logger_);
    // The renderer gets the same session object as the graph, so activating the session in the
    // renderer's handlers affects the session the graph runs on.
    const auto renderer =
        CoreAudioSourceRenderer::Create(graph, audioSession_, producerConsumerThreadFactory_, timeProvider_, logger_);
    const auto startStop = std::make_shared<MediaSourceStartStopController<CoreAudioSourceRenderer>>(renderer);
    const auto controller = std::make_shared<AudioSourceController<CoreAudioSourceRenderer>>(
        renderer, startStop, sourceDeviceEnumerator_, applicationStatusChangeNotifier_, logger_);
    // Sits on the build path, so it runs once for the shared instance and before any caller can
    // see it.
    controller->RegisterInterruptionListeners();
    const auto source = std::make_shared<MediaSourceFacade<CoreAudioSourceRenderer>>(renderer, controller);
    // The renderer is passed twice, as capture device and as render device, because it implements
    // both interfaces. The assignment comes last: if a step above throws, sharedInstance_ stays
    // empty and the next call builds anew.
    sharedInstance_ = std::make_shared<CoreAudioSourceRendererFacade>(renderer, source, renderer);
    return sharedInstance_;
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
