#pragma once

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {

// Makes render devices that feed a payload pipeline.
class PayloadPipelineRenderDeviceFactory final {
public:
    explicit PayloadPipelineRenderDeviceFactory(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
