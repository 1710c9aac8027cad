/*
 * Collects render device settings and, when asked to build, passes them to one of two device
 * builders. The choice depends on the system version and the preferred type: OpenGL ES has to be
 * requested and needs system 11.0 or later, and the other cases use AVFoundation. The setters only
 * store values and can be called in whatever order, as nothing is created before the build call.
 * Settings that were not given are not forwarded, which leaves them to the chosen builder.
 */
#include "Media/Video/Apple/AppleVideoRenderDeviceBuilder.h"

#include "Platform/Display/CurrentDevice.h"
#include "Video/Apple/AvFoundationVideoRenderDeviceBuilder.h"
#include "Video/Apple/EaglGles3VideoRenderDeviceBuilder.h"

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
    // A missing or empty part counts as 0, so "11" equals the minimum {11, 0}. Comparing numbers
    // rather than text matters for "9.3": 9 is below 11, although the character 9 sorts after 1.
    for (const auto wanted : minimum) {
        unsigned long number = 0;
        if (std::getline(parts, part, '.') && !part.empty()) {
            // The part has to begin with a number, as std::stoul throws std::invalid_argument
            // otherwise.
            number = std::stoul(part);
        }
        // The first part that differs decides. "10.3" gives true at 10 against 11, and "12.0"
        // gives false at 12 without a look at its second part.
        if (number != wanted) {
            return number < wanted;
        }
    }
    // The parts named in the minimum are equal, and further ones do not count: "11.0.3" is not
    // older than {11, 0}.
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

// Callers that know only the general builder interface get the same device as from the
// video-specific call.
std::shared_ptr<IRenderDevice> AppleVideoRenderDeviceBuilder::BuildRenderDevice() {
    return BuildVideoRenderDevice();
}

IVideoRenderDeviceBuilder& AppleVideoRenderDeviceBuilder::WithNativeRenderLayer(
    const std::shared_ptr<NativeRenderLayerReference>& nativeRenderLayer) {
    // A stored pointer counts as given even when it is null, because the build step tests whether
    // the optional has a value and not the pointer inside it.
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
    // Works one way: no setter here turns mirroring off again.
    autoMirroring_ = true;
    return *this;
}

IVideoRenderDeviceBuilder& AppleVideoRenderDeviceBuilder::WithPreferredRenderDeviceType(VideoRenderDeviceType type) {
    preferredRenderDeviceType_ = type;
    return *this;
}

namespace {

// Hands the settings given to the builder on to the device builder of the chosen kind.
template <typename Builder>
std::shared_ptr<IVideoRenderDevice> BuildWith(
    Builder& builder, const IVideoRenderDeviceBuilder::NativeRenderLayerReadyCallback& readyCallback,
    const boost::optional<std::shared_ptr<NativeRenderLayerReference>>& nativeRenderLayer,
    const boost::optional<AspectRatioMode>& aspectRatioMode, bool autoMirroring) {
    // A ready callback and a native layer are both passed on if both were given; no choice between
    // them is made here. The order of these calls has no effect on which settings are forwarded.
    if (readyCallback) {
        builder.WithNativeRenderLayerReadyCallback(readyCallback);
    }
    if (nativeRenderLayer) {
        builder.WithNativeRenderLayer(*nativeRenderLayer);
    }
    if (aspectRatioMode) {
        builder.WithAspectRatioMode(*aspectRatioMode);
    }
    if (autoMirroring) {
        builder.WithAutoMirroring();
    }
    return builder.BuildVideoRenderDevice();
}

}  // namespace

std::shared_ptr<IVideoRenderDevice> AppleVideoRenderDeviceBuilder::BuildVideoRenderDevice() {
    // Systems before 11.0 always show video on the sample-buffer layer.
    const bool older = IsOlderThan(platform::display::CurrentDevice::GetSystemVersion(), {11, 0});
    // No preference is treated as Automatic, and Automatic does not select OpenGL ES even on newer
    // systems.
    const auto type = preferredRenderDeviceType_.value_or(VideoRenderDeviceType::Automatic);
    if (!older && type == VideoRenderDeviceType::OpenGles) {
        // The inner builder lives only for this call while the settings remain in the fields, so
        // building twice runs two separate builds with the same settings.
        EaglGles3VideoRenderDeviceBuilder builder(bufferFactory_, eventHandlerFactory_, payloadFactory_,
                                                  payloadPipelineFactory_, applicationStatusChangeNotifier_,
                                                  converterStrategyFactory_, dispatcherFactory_, observableFactory_,
                                                  logger_);
        return BuildWith(builder, readyCallback_, nativeRenderLayer_, aspectRatioMode_, autoMirroring_);
    }
    // This builder also takes the pipeline render device factory, which the OpenGL ES builder
    // above has no parameter for.
    AvFoundationVideoRenderDeviceBuilder builder(bufferFactory_, eventHandlerFactory_, payloadFactory_,
                                                 payloadPipelineFactory_, payloadPipelineRenderDeviceFactory_,
                                                 applicationStatusChangeNotifier_, converterStrategyFactory_,
                                                 dispatcherFactory_, observableFactory_, logger_);
    return BuildWith(builder, readyCallback_, nativeRenderLayer_, aspectRatioMode_, autoMirroring_);
}

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
