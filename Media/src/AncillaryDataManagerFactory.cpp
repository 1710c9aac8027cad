/*
 * Hands out one shared AncillaryDataManager while somebody still holds it, and builds a new one
 * when none is alive and the options give both a pipe name and a buffer size.
 */
#include "Media/AncillaryDataManagerFactory.h"

#include "Media/AncillaryDataManager.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/AncillaryDataOptions.h"

namespace tavrin {
namespace media {

namespace {

constexpr size_t kMaxQueueSize = 1000;

}  // namespace

boost::optional<std::shared_ptr<AncillaryDataManager>> AncillaryDataManagerFactory::TryCreateDataManager() const {
    // Held through the creation as well, so two concurrent calls cannot each open the pipe.
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::shared_ptr<AncillaryDataManager> cached = cachedManager_.lock()) {
        return cached;
    }
    if (ancillaryDataOptions_ && ancillaryDataOptions_->pipeName && ancillaryDataOptions_->pipeBufferSize) {
        boost::optional<std::shared_ptr<AncillaryDataManager>> manager = AncillaryDataManager::TryCreate(
            timeProvider_, bufferFactory_, producerConsumerThreadFactory_, *ancillaryDataOptions_->pipeName,
            static_cast<size_t>(*ancillaryDataOptions_->pipeBufferSize), kMaxQueueSize, logger_);
        if (manager) {
            // Stored as a weak reference: the factory does not keep the manager alive, and a later
            // call builds a new one.
            cachedManager_ = *manager;
            return manager;
        }
    }
    TAVRIN_LOG(logger_, Debug) << "Not using ancillary pipe";
    return boost::none;
}

}  // namespace media
}  // namespace tavrin
