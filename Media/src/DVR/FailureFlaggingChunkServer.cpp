/*
 * Wraps another chunk server so that a failed retrieval arrives as a FailedChunk value instead of
 * an error. Manifest requests pass straight through. Chunk requests are forwarded too, but an
 * error makes the handler ask the same server for its manifest and build the substitute chunk from
 * it. An error of that manifest request is not caught here and reaches the subscriber.
 */
#include "Media/DVR/FailureFlaggingChunkServer.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Common/System/Checks.h"
#include "Media/DVR/FailedChunk.h"

namespace tavrin {
namespace media {
namespace dvr {

FailureFlaggingChunkServer::FailureFlaggingChunkServer(
    const std::shared_ptr<IChunkServer>& chunkServer,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : chunkServer_(chunkServer), observableFactory_(observableFactory), logger_(logger) {}

std::shared_ptr<IChunkServer::ManifestObservable> FailureFlaggingChunkServer::GetManifest() const {
    return chunkServer_->GetManifest();
}

std::shared_ptr<IChunkServer::ChunkObservable> FailureFlaggingChunkServer::GetChunk(
    uint64_t index, std::function<bool()>&& retrieveChunkWhenReady) const {
    // Copied into locals so that the handler captures these and not this; it can run after the
    // wrapper is gone.
    const std::shared_ptr<IChunkServer> chunkServer = chunkServer_;
    const std::shared_ptr<logging::Logger> logger = logger_;
    return observable::ObservableOperators::Catch<std::shared_ptr<const IChunk>, MediaStatus>(
        *observableFactory_, chunkServer_->GetChunk(index, std::move(retrieveChunkWhenReady)),
        [index, chunkServer, logger](const MediaStatus& status) {
            // There is no limit to one value: while subscribed, a further manifest produces
            // another FailedChunk with the timing of that manifest.
            return chunkServer->GetManifest()->Map<std::shared_ptr<const IChunk>>(
                [index, status,
                 logger](const std::shared_ptr<const ChunkServerManifest>& manifest) -> std::shared_ptr<const IChunk> {
                    const auto& range = manifest->chunkIndexRange;
                    // Both ends are inclusive: with a range of 10..14, index 14 is looked up here
                    // and index 15 goes to the fallback below.
                    if (range.first <= index && index <= range.second) {
                        TAVRIN_LOG(logger, Info) << "Failed to retrieve chunk with index [" << index << "] because of ["
                                                 << status << "]. Manifest: " << *manifest;
                        return std::make_shared<const FailedChunk>(manifest->GetChunkDuration(index), index,
                                                                   manifest->GetOffsetToStart(index), manifest, status);
                    }
                    TAVRIN_DEBUG_ASSERT(false, "Failed to retrieve chunk with index ["
                                                   << index << "]. But manifest [" << *manifest
                                                   << "] indicates that chunk is not present in chunk server.");
                    // An index outside the range has no duration to look up, so the first listed
                    // one is used: durations of 6 s and 4 s give 6 s. A missing or empty list
                    // gives zero.
                    const std::chrono::microseconds firstDuration =
                        manifest->chunkDurations && !manifest->chunkDurations->empty()
                            ? manifest->chunkDurations->front()
                            : std::chrono::microseconds(0);
                    return std::make_shared<const FailedChunk>(firstDuration, index, std::chrono::microseconds(0),
                                                               manifest, status);
                });
        });
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
