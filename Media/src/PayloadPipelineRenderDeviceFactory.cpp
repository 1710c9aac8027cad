/*
 * Creates the render device for a pipeline and wraps it in a logging one when debug logging is on.
 * The flag is read once per call, so switching it later leaves existing devices as they are.
 */
#include "Media/PayloadPipelineRenderDeviceFactory.h"

#include "Media/LoggingRenderDevice.h"
#include "Media/PayloadPipelineRenderDevice.h"

#include "Common/Logging/LoggingConfigurationProvider.h"

namespace tavrin {
namespace media {

std::shared_ptr<IRenderDevice> PayloadPipelineRenderDeviceFactory::CreatePayloadPipelineRenderDevice(
    const std::shared_ptr<IRenderDeviceState>& state,
    const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>>& pipeline,
    const boost::optional<std::shared_ptr<logging::Logger>>& logger) const {
    auto device = std::make_shared<PayloadPipelineRenderDevice>(state, pipeline);
    if (logging::LoggingConfigurationProvider::debugLoggingEnabled.load()) {
        // An absent logger and a present but null one are treated alike: both fall back to the
        // factory's own.
        const auto& given = logger.value_or(nullptr);
        return std::make_shared<LoggingRenderDevice>(device, given != nullptr ? given : logger_);
    }
    return device;
}

}  // namespace media
}  // namespace tavrin
