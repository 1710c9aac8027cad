#include "Media/DVR/ChunkFlingerBuilder.h"

#include "Common/Observable/ObservableOperators.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace dvr {

ChunkFlingerBuilder& ChunkFlingerBuilder::WithChunkServer(const std::shared_ptr<IChunkServer>& chunkServer) {
    chunkServer_ = chunkServer;
    return *this;
}

ChunkFlingerBuilder& ChunkFlingerBuilder::WithMaximumDurationToReadAheadObservable(
    const std::shared_ptr<ChunkFlinger::DurationObservable>& maximumDurationToReadAhead) {
    maximumDurationToReadAhead_ = maximumDurationToReadAhead;
    return *this;
}

ChunkFlingerBuilder& ChunkFlingerBuilder::WithPauseObservable(
    const std::shared_ptr<ChunkFlinger::PauseObservable>& pause) {
    pause_ = pause;
    return *this;
}

std::shared_ptr<ChunkFlinger> ChunkFlingerBuilder::Build() const {
    TAVRIN_CHECK(chunkServer_, "An IChunkServer is needed to build a ChunkFlinger");
    const auto readAhead =
        maximumDurationToReadAhead_
            ? maximumDurationToReadAhead_
            : observable::ObservableOperators::Empty<std::chrono::microseconds, std::exception>(*observableFactory_);
    const auto pause = pause_ ? pause_ : observable::ObservableOperators::Empty<bool, MediaStatus>(*observableFactory_);
    return std::make_shared<ChunkFlinger>(chunkServer_, readAhead, pause, disposableFactory_, observableFactory_,
                                          timeProvider_, logger_);
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
