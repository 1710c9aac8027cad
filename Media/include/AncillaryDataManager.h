#pragma once

#include <cstddef>
#include <memory>
#include <string>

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
namespace threading {
class ProducerConsumerThreadFactory;
}  // namespace threading
namespace media {

class AncillaryPipe;

// Owns the ancillary pipe that the filters writing ancillary data share.
class AncillaryDataManager final {
public:
    // Makes the FIFO at pipeName unless it exists and opens it for writing; throws TavrinException when
    // either fails (no reader has the FIFO open, for one). The pipe's buffer size is accepted, not
    // applied: the FIFO keeps the platform's capacity. The result is always engaged.
    static boost::optional<std::shared_ptr<AncillaryDataManager>> TryCreate(
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
        const std::string& pipeName, size_t pipeBufferSize, size_t maxQueueSize,
        const std::shared_ptr<logging::Logger>& logger);

    explicit AncillaryDataManager(std::shared_ptr<AncillaryPipe> ancillaryPipe);

    const std::shared_ptr<AncillaryPipe>& GetAncillaryPipe() const { return ancillaryPipe_; }

private:
    const std::shared_ptr<AncillaryPipe> ancillaryPipe_;
};

}  // namespace media
}  // namespace tavrin
