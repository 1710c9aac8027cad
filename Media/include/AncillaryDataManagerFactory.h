#pragma once

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace network {
struct AncillaryDataOptions;
}  // namespace network
namespace threading {
class ProducerConsumerThreadFactory;
}  // namespace threading
namespace media {

// Makes the managers of ancillary data (named pipes).
class AncillaryDataManagerFactory final {
public:
    AncillaryDataManagerFactory(
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
        const std::shared_ptr<const network::AncillaryDataOptions>& ancillaryDataOptions,
        const std::shared_ptr<logging::Logger>& logger)
        : timeProvider_(timeProvider),
          bufferFactory_(bufferFactory),
          producerConsumerThreadFactory_(producerConsumerThreadFactory),
          ancillaryDataOptions_(ancillaryDataOptions),
          logger_(logger) {}

    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory>& GetProducerConsumerThreadFactory() const {
        return producerConsumerThreadFactory_;
    }
    const std::shared_ptr<const network::AncillaryDataOptions>& GetAncillaryDataOptions() const {
        return ancillaryDataOptions_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
    const std::shared_ptr<const network::AncillaryDataOptions> ancillaryDataOptions_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
