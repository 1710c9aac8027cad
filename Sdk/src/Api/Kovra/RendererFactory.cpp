/*
 * Joins what all renderers have in common with what belongs to one stream. The constructor keeps
 * the common part; Create builds the dispatcher first, then passes both parts to
 * Renderer::CreateRenderer. Create changes no member, so calls do not affect each other through
 * the factory itself.
 */
#include "Api/Kovra/RendererFactory.h"

#include "Api/Kovra/Renderer.h"
#include "Api/Kovra/RendererServices.h"

#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Webrtc/IMediaStream.h"

#include <boost/lexical_cast.hpp>
#include <boost/uuid/uuid_io.hpp>

#include <string>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

namespace {

// With 100 steps waiting, the next one is refused instead of queued.
constexpr size_t kDispatcherCapacity = 100;
// The trailing space separates the prefix from the id in the thread's name.
const char* const kDispatcherNamePrefix = "Renderer ";

}  // namespace

RendererFactory::RendererFactory(
    std::shared_ptr<const RendererServices> services,
    std::shared_ptr<const DataQualityNotifierBuilderFactory> dataQualityNotifierBuilderFactory,
    std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory> payloadPipelineObserverManagerBuilderFactory,
    std::shared_ptr<logging::Logger> logger)
    : services_(std::move(services)),
      dataQualityNotifierBuilderFactory_(std::move(dataQualityNotifierBuilderFactory)),
      payloadPipelineObserverManagerBuilderFactory_(std::move(payloadPipelineObserverManagerBuilderFactory)),
      logger_(std::move(logger)) {}

RendererFactory::~RendererFactory() = default;

std::shared_ptr<tavrin::kovra::Renderer> RendererFactory::Create(
    const std::shared_ptr<const MediaStream>& mediaStream,
    const std::shared_ptr<webrtc::IMediaStream>& webrtcMediaStream,
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier,
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& metricObserver,
    const std::shared_ptr<media::ILatencyMonitor>& latencyMonitor,
    const boost::optional<tavrin::kovra::RendererOptions>& options,
    const boost::optional<std::shared_ptr<TimeShiftManager>>& timeShiftManager) const {
    const auto& dispatcherFactory = services_->dispatcherFactory;
    // The stream is dereferenced without a test, so it must not be null. lexical_cast writes the
    // id through its stream operator, which uuid_io.hpp supplies for Boost UUIDs.
    const std::string name = kDispatcherNamePrefix + boost::lexical_cast<std::string>(webrtcMediaStream->GetId());
    // The Fail policy makes a full queue visible to the renderer, whose setters report it to their
    // caller.
    const std::shared_ptr<threading::ThreadsafeDispatcher> dispatcher =
        dispatcherFactory->EnsureThreadSafety(dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            kDispatcherCapacity, name, threading::ProducerConsumerOverflowPolicy::Fail, false));
    // The argument order differs from Create's: the time-shift manager comes last there and first
    // here.
    return Renderer::CreateRenderer(timeShiftManager, services_->renderDeviceUtilities,
                                    dataQualityNotifierBuilderFactory_, payloadPipelineObserverManagerBuilderFactory_,
                                    dispatcher, mediaStream, webrtcMediaStream, telemetryEventNotifier, metricObserver,
                                    latencyMonitor, options, services_, logger_);
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
