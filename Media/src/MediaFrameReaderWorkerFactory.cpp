/*
 * Creates frame reader workers that share this factory's time provider and thread factory, while
 * provider and read-ahead time come from the caller; each one dispatches payloads paced by time
 * stamp and gets no value for the optional argument.
 */
#include "Media/MediaFrameReaderWorkerFactory.h"

#include "Media/MediaFrameReaderWorker.h"

namespace tavrin {
namespace media {

std::shared_ptr<MediaFrameReaderWorker> MediaFrameReaderWorkerFactory::Create(
    const std::shared_ptr<IPayloadProvider>& provider, const std::chrono::microseconds& readAheadTime) const {
    return std::make_shared<MediaFrameReaderWorker>(provider, timeProvider_, threadFactory_, readAheadTime,
                                                    std::nullopt,
                                                    MediaFrameReaderWorker::PayloadDispatchTiming::kPacedByTimeStamp);
}

}  // namespace media
}  // namespace tavrin
