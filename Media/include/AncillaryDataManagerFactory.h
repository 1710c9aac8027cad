#pragma once

#include <memory>
#include <mutex>

#include <boost/optional.hpp>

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

class AncillaryDataManager;

// Hands out the one ancillary data manager (and so the one named pipe) that the filters writing
// ancillary data share while any of them holds it.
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

    // The live manager, or a new one when a pipe name and a buffer size are configured; empty when
    // not. Throws TavrinException when the configured pipe cannot be created or opened.
    boost::optional<std::shared_ptr<AncillaryDataManager>> TryCreateDataManager() const;

private:
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<tavrin::threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
    const std::shared_ptr<const network::AncillaryDataOptions> ancillaryDataOptions_;
    const std::shared_ptr<logging::Logger> logger_;
    mutable std::weak_ptr<AncillaryDataManager> cachedManager_;
    mutable std::mutex mutex_;
};

}  // namespace media
}  // namespace tavrin
