/*
 * Fetches the chunks of one section of a recording and passes them on, tagged with the section's
 * start time and duration, to a subject supplied by the owner. The constructor puts a segmenting
 * server in front of the given chunk server and builds a flinger on top of it. Nothing flows until
 * Start subscribes to the flinger. Destroying the section ends that flow.
 */
#include "Media/DVR/DvrSection.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Media/DVR/ChunkFlingerBuilder.h"
#include "Media/DVR/ChunkServerFactory.h"
#include "Media/DVR/SegmentingChunkServer.h"

#include <atomic>

namespace tavrin {
namespace media {
namespace dvr {

DvrSection::DvrSection(const boost::posix_time::ptime& sectionStartTime,
                       const std::shared_ptr<SectionDurationObservable>& sectionDuration,
                       const std::shared_ptr<DurationObservable>& maximumDurationToReadAhead,
                       const std::shared_ptr<ChunkFlinger::PauseObservable>& pause,
                       const std::shared_ptr<DurationObservable>& amountOfQueuedData,
                       const std::shared_ptr<IChunkServer>& chunkServer,
                       const std::shared_ptr<ChunkSubject>& chunkSubject,
                       const std::shared_ptr<const ChunkFlingerBuilderFactory>& chunkFlingerBuilderFactory,
                       const std::shared_ptr<const ChunkServerFactory>& chunkServerFactory,
                       const std::shared_ptr<logging::Logger>& logger)
    : sectionStartTime_(sectionStartTime),
      sectionDuration_(sectionDuration),
      maximumDurationToReadAhead_(maximumDurationToReadAhead),
      pause_(pause),
      amountOfQueuedData_(amountOfQueuedData),
      chunkServer_(chunkServer),
      chunkSubject_(chunkSubject),
      chunkFlingerBuilderFactory_(chunkFlingerBuilderFactory),
      chunkServerFactory_(chunkServerFactory),
      logger_(logger),
      startGuard_(std::make_unique<threading::SafeStartStop>()) {
    // Limits the given server to this section through its start time and duration. It must exist
    // before the flinger is built, because the flinger fetches from it and not from chunkServer_.
    segmentingChunkServer_ = SegmentingChunkServer::CreateSegmentingChunkServer(
        chunkServer_, sectionStartTime_, sectionDuration_, chunkServerFactory_->GetObservableFactory(),
        chunkServerFactory_->GetDisposableFactory(), chunkServerFactory_->GetLogger());
    // Passes a read-ahead window on only when it differs from the one before (the first against 0).
    const auto previous = std::make_shared<std::atomic<int64_t>>(0);
    // For windows of 15, 15 and 25 seconds, the flinger receives 15 and 25. A first window of 0 is
    // held back, because the remembered value starts at 0.
    const auto changedReadAhead =
        maximumDurationToReadAhead_->Filter([previous](const std::chrono::microseconds& duration) {
            // The exchange stores the new value and returns the old one in a single step, so no
            // update can slip in between the comparison and the store.
            return previous->exchange(duration.count()) != duration.count();
        });
    const auto builder = chunkFlingerBuilderFactory_->Create();
    TAVRIN_CHECK(builder, "A ChunkFlingerBuilder is needed to build a DvrSection");
    builder->WithChunkServer(segmentingChunkServer_)
        .WithPauseObservable(pause_)
        .WithMaximumDurationToReadAheadObservable(changedReadAhead);
    chunkFlinger_ = builder->Build();
}

DvrSection::~DvrSection() {
    TAVRIN_LOG(logger_, Info) << *this << ": destroying";
    // Released in the reverse order of use: the subscription first, so that no more chunks are
    // passed on, then the flinger, then the server it fetches from.
    subscription_.reset();
    chunkFlinger_.reset();
    segmentingChunkServer_.reset();
    startGuard_.reset();
}

void DvrSection::Start() {
    startGuard_->GuardedStartAndWait([this] {
        TAVRIN_LOG(logger_, Info) << *this << ": starting";
        // The callbacks capture these copies instead of the section, so they hold no pointer to it
        // and a late chunk cannot reach a destroyed object.
        const auto chunkSubject = chunkSubject_;
        const auto sectionStartTime = sectionStartTime_;
        const auto sectionDuration = sectionDuration_;
        // Errors are passed on to the shared subject, but completion is swallowed. The end of one
        // section therefore does not end the subject, which can go on to serve the next section.
        auto subscription =
            chunkFlinger_->GetChunks(amountOfQueuedData_)
                ->Subscribe(ChunkFlinger::ChunkObservable::SubscriberType(
                    [chunkSubject, sectionStartTime, sectionDuration](const ChunkWithInfo& chunk) {
                        chunkSubject->OnNext(ChunkWithSectionInfo{chunk, sectionStartTime, sectionDuration});
                    },
                    [chunkSubject] {}, [chunkSubject](const MediaStatus& status) { chunkSubject->OnError(status); }));
        subscription_ = std::move(subscription);
    });
}

void DvrSection::Print(std::ostream* stream) const {
    *stream << "DvrSection[this=" << static_cast<const void*>(this) << ", sectionStartTime=";
    logging::TimeLogging::DateTimeToStreamInZuluFormat(stream, sectionStartTime_);
    *stream << "]";
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
