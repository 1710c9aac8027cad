/*
 * Builds a renderer in three steps: a dispatcher for this renderer alone, the standard renderer
 * that is given it, and the decorator that mutes the audio after a successful start. The
 * dispatcher factory and the render-device utilities are fetched from the SDK context on each
 * call, while the builder factories, the logger and the creation function are kept from
 * construction. Because the creation is a function, this code needs no knowledge of the standard
 * renderer's class.
 */
#include "Api/Kovra/DefaultAudioMutedRendererFactory.h"

#include "Api/Kovra/DefaultAudioMutedRendererDecorator.h"
#include "Api/Kovra/ISdkContext.h"

#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Webrtc/IMediaStream.h"

#include <boost/lexical_cast.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <stdexcept>
#include <string>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace {

// Applies to each renderer separately, because every Create call makes its own dispatcher.
constexpr size_t kDispatcherCapacity = 100;
constexpr const char* kDispatcherNamePrefix = "Renderer ";

}  // namespace

DefaultAudioMutedRendererFactory::DefaultAudioMutedRendererFactory(
    std::shared_ptr<ISdkContext> sdkContext,
    std::shared_ptr<const DataQualityNotifierBuilderFactory> dataQualityNotifierBuilderFactory,
    std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory> payloadPipelineObserverManagerBuilderFactory,
    std::shared_ptr<logging::Logger> logger, StandardRendererCreator createStandardRenderer)
    : sdkContext_(std::move(sdkContext)),
      dataQualityNotifierBuilderFactory_(std::move(dataQualityNotifierBuilderFactory)),
      payloadPipelineObserverManagerBuilderFactory_(std::move(payloadPipelineObserverManagerBuilderFactory)),
      logger_(std::move(logger)),
      createStandardRenderer_(std::move(createStandardRenderer)) {
    // The members are tested, not the parameters, which have been moved from by now. The other
    // three pointers are not checked and reach the renderer's creation even if empty.
    if (!sdkContext_ || !createStandardRenderer_) {
        throw std::invalid_argument("The SDK context and the standard renderer's creation are required");
    }
}

std::shared_ptr<tavrin::kovra::Renderer> DefaultAudioMutedRendererFactory::Create(
    const std::shared_ptr<const MediaStream>& mediaStream,
    const std::shared_ptr<webrtc::IMediaStream>& webrtcMediaStream,
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& metricObserver,
    const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
    const boost::optional<tavrin::kovra::RendererOptions>& options,
    const boost::optional<std::shared_ptr<TimeShiftManager>>& timeShiftManager) const {
    const auto& dispatcherFactory = sdkContext_->GetDispatcherFactory();
    const auto& renderDeviceUtilities = sdkContext_->GetRenderDeviceUtilities();
    // The id is read here, so webrtcMediaStream must not be null. An id whose text is 42 gives the
    // name "Renderer 42"; the prefix brings the space.
    const std::string name = kDispatcherNamePrefix + boost::lexical_cast<std::string>(webrtcMediaStream->GetId());
    // EnsureThreadSafety turns the plain dispatcher into the ThreadsafeDispatcher that the
    // creation function takes.
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher =
        dispatcherFactory->EnsureThreadSafety(dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            kDispatcherCapacity, name, threading::ProducerConsumerOverflowPolicy::Fail, false));
    const std::shared_ptr<tavrin::kovra::Renderer> renderer = createStandardRenderer_(
        timeShiftManager, renderDeviceUtilities, dataQualityNotifierBuilderFactory_,
        payloadPipelineObserverManagerBuilderFactory_, dispatcher, mediaStream, webrtcMediaStream,
        telemetryEventNotifier, metricObserver, latencyMonitor, options, sdkContext_, logger_);
    return std::make_shared<DefaultAudioMutedRendererDecorator>(renderer);
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
