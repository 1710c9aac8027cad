#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/DVR/DvrSection.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace dvr {
class ChunkFlingerBuilder;
class ChunkServerFactory;

// Makes the sections of DVR segments.
class DvrSectionFactory final {
public:
    DvrSectionFactory(const std::shared_ptr<generic::IFactory<media::dvr::ChunkFlingerBuilder, meta::TypeList<>>>&
                          chunkFlingerBuilderFactory,
                      const std::shared_ptr<media::dvr::ChunkServerFactory>& chunkServerFactory,
                      const std::shared_ptr<logging::Logger>& logger)
        : chunkFlingerBuilderFactory_(chunkFlingerBuilderFactory),
          chunkServerFactory_(chunkServerFactory),
          logger_(logger) {}

    const std::shared_ptr<generic::IFactory<media::dvr::ChunkFlingerBuilder, meta::TypeList<>>>&
    GetChunkFlingerBuilderFactory() const {
        return chunkFlingerBuilderFactory_;
    }
    const std::shared_ptr<media::dvr::ChunkServerFactory>& GetChunkServerFactory() const { return chunkServerFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // A section over the chunk server's window from the start time; not started.
    std::shared_ptr<DvrSection> CreateDvrSection(
        const boost::posix_time::ptime& sectionStartTime,
        const std::shared_ptr<DvrSection::SectionDurationObservable>& sectionDuration,
        const std::shared_ptr<DvrSection::DurationObservable>& maximumDurationToReadAhead,
        const std::shared_ptr<ChunkFlinger::PauseObservable>& pause,
        const std::shared_ptr<DvrSection::DurationObservable>& amountOfQueuedData,
        const std::shared_ptr<IChunkServer>& chunkServer,
        const std::shared_ptr<DvrSection::ChunkSubject>& chunkSubject) const {
        return std::make_shared<DvrSection>(sectionStartTime, sectionDuration, maximumDurationToReadAhead, pause,
                                            amountOfQueuedData, chunkServer, chunkSubject, chunkFlingerBuilderFactory_,
                                            chunkServerFactory_, logger_);
    }

private:
    const std::shared_ptr<generic::IFactory<media::dvr::ChunkFlingerBuilder, meta::TypeList<>>>
        chunkFlingerBuilderFactory_;
    const std::shared_ptr<media::dvr::ChunkServerFactory> chunkServerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
