/*
 * Builds the manager that owns the ancillary pipe: TryCreate wraps a POSIX named pipe in an
 * AncillaryPipe, hands that to the manager, then creates and opens the pipe before returning. The
 * manager shares ownership, so the pipe and its writer queue live at least as long as the manager
 * does.
 */
#include "Media/AncillaryDataManager.h"

#include "Media/AncillaryPipe.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Posix/NamedPipe.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"

#include <utility>

namespace tavrin {
namespace media {

boost::optional<std::shared_ptr<AncillaryDataManager>> AncillaryDataManager::TryCreate(
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<threading::ProducerConsumerThreadFactory>& producerConsumerThreadFactory,
    const std::string& pipeName, size_t /*pipeBufferSize*/, size_t maxQueueSize,
    const std::shared_ptr<logging::Logger>& logger) {
    auto namedPipe = std::make_shared<memory::posix::NamedPipe>(pipeName, bufferFactory, timeProvider, logger);
    auto pipe =
        std::make_shared<AncillaryPipe>(std::move(namedPipe), producerConsumerThreadFactory, maxQueueSize, logger);
    auto manager = std::make_shared<AncillaryDataManager>(pipe);
    // The FIFO has to exist before it is opened, and opening is what starts the writer queue, so
    // the order of these two steps matters.
    TAVRIN_CHECK(pipe->TryCreateFifo(), "Failed to create ancillary pipe [" << pipeName << "]");
    TAVRIN_CHECK(pipe->TryOpen(), "Failed to open ancillary pipe [" << pipeName << "]");
    TAVRIN_LOG(logger, Info) << "Using ancillary pipe [" << pipeName << "]";
    return manager;
}

AncillaryDataManager::AncillaryDataManager(std::shared_ptr<AncillaryPipe> ancillaryPipe)
    : ancillaryPipe_(std::move(ancillaryPipe)) {}

}  // namespace media
}  // namespace tavrin
