#pragma once

#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {

class IRenderDevice;
class IRenderDeviceState;

// Makes render devices that feed a payload pipeline.
class PayloadPipelineRenderDeviceFactory final {
public:
    explicit PayloadPipelineRenderDeviceFactory(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    std::shared_ptr<IRenderDevice> CreatePayloadPipelineRenderDevice(
        const std::shared_ptr<IRenderDeviceState>& state,
        const std::shared_ptr<pipeline::IPayloadPipeline2<pipeline::SharedPayloadFlow>>& pipeline,
        const boost::optional<std::shared_ptr<logging::Logger>>& logger) const;

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
