/*
 * Moves a time shift to another place in its recording and works out where the recording starts
 * and ends. Both Seek overloads turn their input into an observable target time and pass it to
 * DoSeek, which queues RunSeek on the dispatcher and returns a property that receives the outcome
 * later. Relative targets are built on the segment's start, its end or the playback head. The end
 * comes from a set duration or, without one, from the chunk durations in the manifest.
 */
#include "Api/Kovra/TimeShift.h"

#include "Common/Observable/ObservableOperators.h"
#include "Sdk/Api/Common/HotObservableProperty.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcher.h"
#include "Media/DVR/ChunkServerManifest.h"
#include "Media/DVR/DvrConfiguration.h"
#include "Media/DVR/IChunkServer.h"

#include <boost/date_time/posix_time/posix_time.hpp>

#include <condition_variable>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using media::MediaStatus;
using tavrin::common::RequestStatus;

namespace {

// Bridges the two time libraries: std::chrono durations come in, while the segment times are added
// to as Boost times.
boost::posix_time::time_duration TimeShiftSeekingDuration(const std::chrono::microseconds& duration) {
    return boost::posix_time::microseconds(duration.count());
}

}  // namespace

std::shared_ptr<TimeShift::StatusProperty> TimeShift::Seek(const std::chrono::milliseconds& offset,
                                                           tavrin::kovra::SeekOrigin origin) {
    TAVRIN_LOG(logger_, Info) << *this << ": Seek, relative by [" << offset.count() << "ms"
                              << "] with origin [" << origin << "]";
    const Duration shift = std::chrono::duration_cast<Duration>(offset);
    std::shared_ptr<TargetObservable> target;
    switch (origin) {
        case tavrin::kovra::SeekOrigin::Beginning:
            target = OffsetFromStart(shift);
            break;
        case tavrin::kovra::SeekOrigin::Current:
            // The head is read now, not when the queued seek runs. With the head at 10:00:30, an
            // offset of -10000 ms gives 10:00:20.
            if (observablePlaybackHead_->HasValue()) {
                target = observable::ObservableOperators::Just<Time, std::exception>(
                    *observableFactory_, ToTime(observablePlaybackHead_->GetValue()) + TimeShiftSeekingDuration(shift));
            } else {
                // Without a playback head yet, the offset counts from the start of the segment, as
                // for Beginning.
                target = OffsetFromStart(shift);
            }
            break;
        case tavrin::kovra::SeekOrigin::End:
            // Take(1) fixes the target to the first end reported, since the end can change later.
            // A negative offset lands before it: an end of 10:05:00 with -30000 ms gives 10:04:30.
            target = GetSegmentEndTime()->Take(1)->Map<Time>(
                [shift](const Time& end) { return end + TimeShiftSeekingDuration(shift); });
            break;
        default: {
            // Nothing to seek to: the caller learns it at once instead of waiting for ever.
            const auto refused =
                api::common::HotObservableProperty<RequestStatus>::CreateHotObservablePropertyWithoutValue();
            refused->SetValue(RequestStatus::kBadRequest);
            return refused;
        }
    }
    return DoSeek(target);
}

// The time is passed on as given; it is not compared here with the segment's start or end.
std::shared_ptr<TimeShift::StatusProperty> TimeShift::Seek(const TimePoint& timePoint) {
    std::ostringstream printed;
    logging::TimeLogging::PrintTimePointInZuluFormat(printed, timePoint);
    TAVRIN_LOG(logger_, Info) << *this << ": Seek, absolute to [" << printed.str() << "]";
    return DoSeek(observable::ObservableOperators::Just<Time, std::exception>(*observableFactory_, ToTime(timePoint)));
}

// Gives its answer when the segment's start is delivered, so a seek can be requested before the
// start is known. Take(1) keeps a later change of the start from moving the target.
std::shared_ptr<TimeShift::TargetObservable> TimeShift::OffsetFromStart(const Duration& offset) const {
    return segmentStartTimeSubject_->Take(1)->Map<Time>(
        [offset](const Time& start) { return start + TimeShiftSeekingDuration(offset); });
}

std::shared_ptr<TimeShift::StatusProperty> TimeShift::DoSeek(const std::shared_ptr<TargetObservable>& target) {
    const auto result = api::common::HotObservableProperty<RequestStatus>::CreateHotObservablePropertyWithoutValue();
    // A strong pointer, so the object outlives the queued task even if the caller lets go of it
    // right after Seek.
    const std::shared_ptr<TimeShift> self = shared_from_this();
    dispatcher_->Dispatch(
        [self, result, target] { self->RunSeek(result, target); },
        "std::shared_ptr<StatusProperty> TimeShift::DoSeek(const std::shared_ptr<TargetObservable>& target)");
    return result;
}

void TimeShift::RunSeek(const std::shared_ptr<api::common::HotObservableProperty<RequestStatus>>& result,
                        const std::shared_ptr<TargetObservable>& target) {
    const auto limitation = dvrConfiguration_->seekBandwidthLimitation;
    if (options_.lowerBandwidthWhileSeekingEnabled) {
        // Applied before the segment is asked to seek, so the limit is in place when the seek
        // begins.
        ApplySeekBandwidthLimitation();
    }
    // Drops the previous seek's subscription first, so that its late answer cannot lift the limit
    // just applied for this one.
    seekSubscription_.reset();
    const auto outcome = segment_->TrySeek(target);
    // There is a limit to lift only if the option is on and the configuration holds a limitation.
    const bool lift = options_.lowerBandwidthWhileSeekingEnabled && limitation.is_initialized();
    const auto seekLimit = seekBandwidthLimitSubject_;
    seekSubscription_ = outcome->Subscribe(observable::Subscriber<MediaStatus, std::exception>(
        [result, seekLimit, lift](const MediaStatus& status) {
            // The limit goes before the result is set, so code that reacts to the result no longer
            // finds it in force.
            if (lift) {
                seekLimit->OnNext(OptionalLimit());
            }
            result->SetValue(ToRequestStatus(status));
        },
        [] {},
        [result](const std::exception& error) {
            TAVRIN_DEBUG_ASSERT(false, "Unexpected error while attempting to seek [" << error.what() << "]");
            result->SetValue(RequestStatus::kFailed);
        }));
}

// The result keeps following its inputs: a new start, duration, chunk server or manifest produces
// a new end. Callers that need a single value must take the first one.
std::shared_ptr<TimeShift::TargetObservable> TimeShift::GetSegmentEndTime() const {
    using StartAndDuration = std::pair<Time, OptionalDuration>;
    using Manifest = std::shared_ptr<const media::dvr::ChunkServerManifest>;
    const std::weak_ptr<const TimeShift> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    const auto durations = desiredSegmentDurationSubject_;
    const auto servers = chunkServers_;

    const auto pairs =
        segmentStartTimeSubject_->FlatMapLatest<StartAndDuration>([weakSelf, factory, durations](const Time& start) {
            // Once the time shift is gone, the chain ends with an empty observable instead of
            // following the subjects further.
            if (!weakSelf.lock()) {
                return observable::ObservableOperators::Empty<StartAndDuration, std::exception>(*factory);
            }
            return durations->Map<StartAndDuration>(
                [start](const OptionalDuration& duration) { return StartAndDuration(start, duration); });
        });
    return pairs->FlatMapLatest<Time>([weakSelf, factory, servers](const StartAndDuration& startAndDuration) {
        const Time start = startAndDuration.first;
        if (!weakSelf.lock()) {
            return observable::ObservableOperators::Empty<Time, std::exception>(*factory);
        }
        // A set duration, such as the one Loop publishes, wins over the manifest: a start of
        // 10:00:00 and a window of 30 s end at 10:00:30.
        if (startAndDuration.second) {
            return observable::ObservableOperators::Just<Time, std::exception>(
                *factory, start + TimeShiftSeekingDuration(*startAndDuration.second));
        }
        const auto manifests = servers->FlatMapLatest<Manifest>(
            [](const std::shared_ptr<media::dvr::IChunkServer>& server) { return server->GetManifest(); });
        // A MediaStatus error from the manifest becomes a plain std::exception to fit the return
        // type, so the status itself is lost.
        return observable::ObservableOperators::MapWithError<Time, std::exception>(
            manifests,
            [start](const Manifest& manifest) {
                if (!manifest->chunkDurations) {
                    TAVRIN_DEBUG_ASSERT(false, "HLS chunk server manifest ["
                                                   << *manifest
                                                   << "] contains no chunk durations, cannot determine end");
                    // Without chunk durations, the segment counts as having no length.
                    return start;
                }
                Time end = start;
                // A start of 10:00:00 with chunks of 2 s, 2 s and 1.5 s ends at 10:00:05.5. An
                // empty list gives the start itself.
                for (const auto& duration : *manifest->chunkDurations) {
                    end = end + TimeShiftSeekingDuration(duration);
                }
                return end;
            },
            [](const MediaStatus&) { return std::exception(); });
    });
}

// Blocks the caller until the start is known, for at most kStartTimeWait. Do not call it on the
// thread that has to publish the start, as the wait would then run its full length.
TimeShift::TimePoint TimeShift::GetStartTime() const {
    struct StartTimeQuery {
        std::mutex mutex;
        std::condition_variable condition;
        bool ready = false;
        TimePoint startTime;
    };
    // Shared with the callback, which may still be running when the wait gives up.
    const auto query = std::make_shared<StartTimeQuery>();
    auto subscription =
        segmentStartTimeSubject_->Subscribe(observable::Subscriber<Time, std::exception>([query](const Time& start) {
            {
                std::lock_guard<std::mutex> lock(query->mutex);
                query->startTime = ToTimePoint(start);
                query->ready = true;
            }
            query->condition.notify_all();
        }));
    bool ready = false;
    TimePoint result;
    {
        std::unique_lock<std::mutex> lock(query->mutex);
        // The ready flag is tested before waiting, so a start delivered inside Subscribe returns
        // at once, and a spurious wakeup does not end the wait.
        query->condition.wait_until(lock, std::chrono::steady_clock::now() + kStartTimeWait,
                                    [&query] { return query->ready; });
        ready = query->ready;
        result = query->startTime;
    }
    if (!ready) {
        TAVRIN_DEBUG_ASSERT(false, *this << ": timed out while attempting to retrieve segment start time");
        // After a timeout the caller gets the clock's epoch, which has to be read as no known
        // start.
        result = TimePoint();
    }
    subscription.reset();
    return result;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
