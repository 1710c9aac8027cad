/*
 * Works out the UTC time of the media passing through and publishes it as the playback head. Time
 * bases arrive through a subscription and are stored newest first under a mutex; Report picks the
 * one that covers a payload's RTP timestamp and adds the elapsed time. Payloads go on to the sink
 * whether or not a head could be reported.
 */
#include "Media/Playback/PlaybackHeadReportingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Observable/ObservableFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <cmath>

namespace tavrin {
namespace media {

namespace {

// Limits the messages in Report, which runs for each payload that is not control data; time base
// updates are logged without this limit.
constexpr std::chrono::seconds kLogInterval{2};

// The filter's printout, from time bases whose lock the caller holds.
struct FilterText {
    const void* filter;
    const boost::circular_buffer<PlaybackHeadTimeBase>& timeBases;
};

std::ostream& operator<<(std::ostream& stream, const FilterText& text) {
    stream << "PlaybackHeadReportingFilter[this=" << text.filter << ", timeBases={";
    const char* separator = "";
    for (const auto& timeBase : text.timeBases) {
        stream << separator << timeBase;
        separator = ", ";
    }
    return stream << "}]";
}

}  // namespace

PlaybackHeadReportingFilter::PlaybackHeadReportingFilter(
    const std::shared_ptr<TimeBaseObservable>& timeBases,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : logger_(logger),
      playbackHead_(observableFactory->CreateBehaviorSubject<boost::posix_time::ptime, std::exception>()) {
    // The callback holds the time bases weakly, so one that arrives after the filter is gone finds
    // nothing and returns. For the same reason it captures the filter's address just for printing
    // and never dereferences it.
    const std::weak_ptr<TimeBases> weak = timeBases_;
    const std::shared_ptr<logging::Logger> log = logger_;
    const void* self = this;
    timeBaseSubscription_ = timeBases->Subscribe(
        TimeBaseObservable::SubscriberType([weak, log, self](const PlaybackHeadTimeBase& timeBase) {
            const auto alive = weak.lock();
            if (!alive) {
                return;
            }
            std::lock_guard<std::mutex> lock(alive->mutex);
            alive->newestFirst.push_front(timeBase);
            // FilterText is used because the lock is already held; Print would take the same mutex
            // again and deadlock.
            TAVRIN_LOG(log, Info) << FilterText{self, alive->newestFirst} << ": updated timebases";
        }));
}

PlaybackHeadReportingFilter::~PlaybackHeadReportingFilter() {
    if (timeBaseSubscription_) {
        timeBaseSubscription_->Dispose();
    }
}

void PlaybackHeadReportingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                              const pipeline::SharedPayloadSinkHandler& sink) {
    // Control payloads skip both the report and the thread check, so they may come from another
    // thread.
    if (payload->GetMediaType() != pipeline::MediaType::kControl) {
        TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "reported the playback head");
        Report(*payload);
    }
    sink(payload);
}

// GCC 12 takes the storage of an empty boost::optional of a trivially copyable type for uninitialized when it
// is copied or compared: boost copies the storage whole and reads it only when a value is set.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
void PlaybackHeadReportingFilter::Report(const pipeline::Payload& payload) {
    const uint64_t rtp = payload.GetRtpTimeStamp();
    boost::optional<PlaybackHeadTimeBase> base;
    {
        std::lock_guard<std::mutex> lock(timeBases_->mutex);
        const auto& timeBases = timeBases_->newestFirst;
        if (timeBases.empty()) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
                << FilterText{this, timeBases} << ": received payload before a timebase was set. Payload: " << payload;
            return;
        }
        // The back holds the oldest time base kept. Passing this check means the loop below must
        // find a match, so base is set when it is dereferenced later.
        if (rtp < timeBases.back().GetRtpTimeStampAtTimeBase()) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
                << FilterText{this, timeBases} << ": received payload with RTP timestamp [" << rtp
                << "] that comes before any of the timebases. Payload: " << payload;
            return;
        }
        // The newest time base that starts at or before the payload wins. With starts at 9000
        // (newest) and 1000, a timestamp of 5000 uses 1000, while 9000 uses the newest.
        for (const auto& timeBase : timeBases) {
            if (timeBase.GetRtpTimeStampAtTimeBase() <= rtp) {
                // Copied, because the stored entry may be overwritten once the lock is released.
                base = timeBase;
                break;
            }
        }
    }
    // The chosen base is not after the payload, so the difference cannot go below zero. At a clock
    // rate of 90000, 45000 ticks give 500000 microseconds, and 5 ticks give 55.6, rounded to 56.
    const double elapsed = std::round(static_cast<double>(rtp - base->GetRtpTimeStampAtTimeBase()) * 1000000.0 /
                                      static_cast<double>(base->GetRtpClockRate()));
    // Published after the lock is released, so a subscriber may print the filter without deadlock.
    playbackHead_->OnNext(base->GetUtcTimeBase() + boost::posix_time::microseconds(static_cast<int64_t>(elapsed)));
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void PlaybackHeadReportingFilter::Print(std::ostream* stream) const {
    std::lock_guard<std::mutex> lock(timeBases_->mutex);
    *stream << FilterText{this, timeBases_->newestFirst};
}

}  // namespace media
}  // namespace tavrin
