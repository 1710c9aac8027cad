#include "Media/DVR/ChunkServerFactory.h"

#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Media/DVR/CachingChunkServer.h"
#include "Media/DVR/TimeoutChunkServer.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace dvr {

std::shared_ptr<IChunkServer> ChunkServerFactory::CreateCachingChunkServer(const std::shared_ptr<IChunkServer>& server,
                                                                           uint64_t maximumSizeInBytes) const {
    return std::make_shared<CachingChunkServer>(server, observableFactory_, timeProvider_, timerFactory_, logger_,
                                                maximumSizeInBytes);
}

std::shared_ptr<IChunkServer> ChunkServerFactory::CreateTimeoutChunkServer(
    const std::shared_ptr<IChunkServer>& server, const std::chrono::microseconds& timeout) const {
    const auto timeoutObservable =
        observable::ObservableOperators::Just<boost::optional<std::chrono::microseconds>, MediaStatus>(
            *observableFactory_, boost::optional<std::chrono::microseconds>(timeout));
    return std::make_shared<TimeoutChunkServer>(server, timeoutObservable, observableFactory_);
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
