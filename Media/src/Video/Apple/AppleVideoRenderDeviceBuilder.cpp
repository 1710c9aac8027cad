#include "Media/Video/Apple/AppleVideoRenderDeviceBuilder.h"

#include "Platform/Display/CurrentDevice.h"
#include "Video/Apple/AvFoundationVideoRenderDeviceBuilder.h"

#include "Common/System/Checks.h"
#include "Media/Video/IVideoRenderDevice.h"

#include <sstream>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace apple {

namespace {

// Compares dotted version numbers part by part, numerically; true when version is below minimum.
bool IsOlderThan(const std::string& version, const std::vector<unsigned long>& minimum) {
    std::istringstream parts(version);
    std::string part;
    for (const auto wanted : minimum) {
        unsigned long number = 0;
        if (std::getline(parts, part, '.') && !part.empty()) {
            number = std::stoul(part);
        }
        if (number != wanted) {
            return number < wanted;
        }
    }
    return false;
}

}  // namespace

AppleVideoRenderDeviceBuilder::AppleVideoRenderDeviceBuilder(
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<const tavrin::event::EventHandlerFactory> eventHandlerFactory,
    std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
    std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory,
    std::shared_ptr<const PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory,
    std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
    std::shared_ptr<const ConverterFactory> converterStrategyFactory,
    std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory,
    std::shared_ptr<const observable::ObservableFactory> observableFactory, std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      eventHandlerFactory_(std::move(eventHandlerFactory)),
      payloadFactory_(std::move(payloadFactory)),
      payloadPipelineFactory_(std::move(payloadPipelineFactory)),
      payloadPipelineRenderDeviceFactory_(std::move(payloadPipelineRenderDeviceFactory)),
      applicationStatusChangeNotifier_(std::move(applicationStatusChangeNotifier)),
      converterStrategyFactory_(std::move(converterStrategyFactory)),
      dispatcherFactory_(std::move(dispatcherFactory)),
      observableFactory_(std::move(observableFactory)),
      logger_(std::move(logger)) {}

std::shared_ptr<IRenderDevice> AppleVideoRenderDeviceBuilder::BuildRenderDevice() {
    return BuildVideoRenderDevice();
}

IVideoRenderDeviceBuilder& AppleVideoRenderDeviceBuilder::WithNativeRenderLayer(
    const std::shared_ptr<NativeRenderLayerReference>& nativeRenderLayer) {
    nativeRenderLayer_ = nativeRenderLayer;
    return *this;
}

IVideoRenderDeviceBuilder& AppleVideoRenderDeviceBuilder::WithNativeRenderLayerReadyCallback(
    const NativeRenderLayerReadyCallback& callback) {
    readyCallback_ = callback;
    return *this;
}

IVideoRenderDeviceBuilder& AppleVideoRenderDeviceBuilder::WithAspectRatioMode(AspectRatioMode mode) {
    aspectRatioMode_ = mode;
    return *this;
}

IVideoRenderDeviceBuilder& AppleVideoRenderDeviceBuilder::WithAutoMirroring() {
    autoMirroring_ = true;
    return *this;
}

IVideoRenderDeviceBuilder& AppleVideoRenderDeviceBuilder::WithPreferredRenderDeviceType(VideoRenderDeviceType type) {
    preferredRenderDeviceType_ = type;
    return *this;
}

std::shared_ptr<IVideoRenderDevice> AppleVideoRenderDeviceBuilder::BuildVideoRenderDevice() {
    // Systems before 11.0 always show video on the sample-buffer layer; later ones would offer the
    // OpenGL ES device on request, which this build does not carry.
    const bool older = IsOlderThan(platform::display::CurrentDevice::GetSystemVersion(), {11, 0});
    const auto type = preferredRenderDeviceType_.value_or(VideoRenderDeviceType::Automatic);
    TAVRIN_DEBUG_ASSERT(older || type != VideoRenderDeviceType::OpenGles,
                        "Preferred video render device type [" << type << "] is not supported");
    AvFoundationVideoRenderDeviceBuilder builder(bufferFactory_, eventHandlerFactory_, payloadFactory_,
                                                 payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
                                                 applicationStatusChangeNotifier_, converterStrategyFactory_,
                                                 dispatcherFactory_, observableFactory_, logger_);
    if (readyCallback_) {
        builder.WithNativeRenderLayerReadyCallback(readyCallback_);
    }
    if (nativeRenderLayer_) {
        builder.WithNativeRenderLayer(*nativeRenderLayer_);
    }
    if (aspectRatioMode_) {
        builder.WithAspectRatioMode(*aspectRatioMode_);
    }
    if (autoMirroring_) {
        builder.WithAutoMirroring();
    }
    return builder.BuildVideoRenderDevice();
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
