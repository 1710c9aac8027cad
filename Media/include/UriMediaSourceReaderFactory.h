#pragma once

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
class ProcessUtilities;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
}  // namespace pipeline
namespace media {

// Makes the readers of URI sources; it starts with no readers.
class UriMediaSourceReaderFactory final {
public:
    UriMediaSourceReaderFactory(const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                                const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
                                const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                const std::shared_ptr<const environment::ProcessUtilities>& processUtilities,
                                const std::shared_ptr<logging::Logger>& logger)
        : payloadFactory_(payloadFactory),
          controlPacketFactory_(controlPacketFactory),
          bufferFactory_(bufferFactory),
          timeProvider_(timeProvider),
          processUtilities_(processUtilities),
          logger_(logger) {}

    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<const environment::ProcessUtilities>& GetProcessUtilities() const {
        return processUtilities_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const environment::ProcessUtilities> processUtilities_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
