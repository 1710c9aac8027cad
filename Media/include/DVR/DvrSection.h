#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/SafeStartStop.h"
#include "Media/DVR/ChunkFlinger.h"
#include "Media/DVR/ChunkWithSectionInfo.h"
#include "Media/DVR/IChunkServer.h"
#include "Media/MediaStatus.h"

#include <boost/date_time/posix_time/ptime.hpp>
#include <boost/optional.hpp>

#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace dvr {
class ChunkFlingerBuilder;
class ChunkServerFactory;

// One continuous run of chunk retrieval inside a DVR segment: a chunk flinger over the rendition's
// chunk server narrowed to the section's window, publishing every chunk, tagged with the section, into
// the segment's chunk subject. Retrieval ends with the section's last reference.
class DvrSection final : public system::IPrintable, public std::enable_shared_from_this<DvrSection> {
public:
    using SectionDurationObservable = ChunkWithSectionInfo::SectionDurationObservable;
    using DurationObservable = ChunkFlinger::DurationObservable;
    using ChunkSubject = observable::ISubject<ChunkWithSectionInfo, MediaStatus>;
    using ChunkFlingerBuilderFactory = generic::IFactory<ChunkFlingerBuilder, meta::TypeList<>>;

    DvrSection(const boost::posix_time::ptime& sectionStartTime,
               const std::shared_ptr<SectionDurationObservable>& sectionDuration,
               const std::shared_ptr<DurationObservable>& maximumDurationToReadAhead,
               const std::shared_ptr<ChunkFlinger::PauseObservable>& pause,
               const std::shared_ptr<DurationObservable>& amountOfQueuedData,
               const std::shared_ptr<IChunkServer>& chunkServer, const std::shared_ptr<ChunkSubject>& chunkSubject,
               const std::shared_ptr<const ChunkFlingerBuilderFactory>& chunkFlingerBuilderFactory,
               const std::shared_ptr<const ChunkServerFactory>& chunkServerFactory,
               const std::shared_ptr<logging::Logger>& logger);
    ~DvrSection() override;

    // Begins retrieval; later and concurrent calls wait for the first to finish and do nothing.
    void Start();

    void Print(std::ostream* stream) const override;

private:
    const boost::posix_time::ptime sectionStartTime_;
    std::shared_ptr<SectionDurationObservable> sectionDuration_;
    std::shared_ptr<DurationObservable> maximumDurationToReadAhead_;
    std::shared_ptr<ChunkFlinger::PauseObservable> pause_;
    std::shared_ptr<DurationObservable> amountOfQueuedData_;
    std::shared_ptr<IChunkServer> chunkServer_;
    std::shared_ptr<ChunkSubject> chunkSubject_;
    std::shared_ptr<const ChunkFlingerBuilderFactory> chunkFlingerBuilderFactory_;
    std::shared_ptr<const ChunkServerFactory> chunkServerFactory_;
    std::shared_ptr<logging::Logger> logger_;
    std::unique_ptr<threading::SafeStartStop> startGuard_;
    std::shared_ptr<IChunkServer> segmentingChunkServer_;
    std::shared_ptr<ChunkFlinger> chunkFlinger_;
    std::unique_ptr<disposable::IDisposable> subscription_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
