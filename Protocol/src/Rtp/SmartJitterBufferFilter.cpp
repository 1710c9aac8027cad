/*
 * Holds back RTP and SRTP payloads that arrived faster than a target transit delay, and hands them
 * to their sinks when that delay is reached. Target records arrive through the dispatcher and are
 * stored by the RTP time stamp they start from; each payload looks up the record that covers it.
 * Held payloads wait in a bounded queue sorted by release time, and one timer serves its front.
 * Timer expiry also goes through the dispatcher, so the queue and the records are touched only on
 * the thread the asserter guards.
 */
#include "Rtp/SmartJitterBufferFilter.h"

#include "Common/Math/SaturatingArithmetic.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace tavrin {
namespace protocol {
namespace rtp {

// Release time leads, so the front of the queue is always the next one due. The other fields break
// ties, which puts payloads due together in RTP time stamp order and then, within one frame and
// arrival time, in sequence number order.
bool SmartJitterBufferFilter::DelayedPayload::operator<(const DelayedPayload& other) const {
    return std::tie(releaseTime, rtpTimeStamp, localTimeStamp, sequenceNumber) <
           std::tie(other.releaseTime, other.rtpTimeStamp, other.localTimeStamp, other.sequenceNumber);
}

// A missing minimum becomes zero, so no delay is too short to apply; a missing maximum becomes the
// largest 64-bit value, so there is no practical cap.
SmartJitterBufferFilter::SmartJitterBufferFilter(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                                 const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                                 const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                                 const std::shared_ptr<SmartJitterBufferFilterStatistics>& statistics,
                                                 const std::shared_ptr<logging::Logger>& logger,
                                                 const boost::optional<std::chrono::microseconds>& minimumDelay,
                                                 const boost::optional<std::chrono::microseconds>& maximumDelay)
    : timeProvider_(timeProvider),
      dispatcher_(dispatcher),
      timerFactory_(timerFactory),
      statistics_(statistics),
      logger_(logger),
      minimumDelay_(minimumDelay.value_or(std::chrono::microseconds(0))),
      maximumDelay_(maximumDelay.value_or(std::chrono::microseconds(std::numeric_limits<int64_t>::max()))),
      delayedPayloads_(kMaximumHeldPayloads) {}

SmartJitterBufferFilter::~SmartJitterBufferFilter() {
    if (timer_ != nullptr) {
        timer_->Stop();
    }
}

std::shared_ptr<SmartJitterBufferFilter> SmartJitterBufferFilter::Self() {
    return std::static_pointer_cast<SmartJitterBufferFilter>(shared_from_this());
}

void SmartJitterBufferFilter::Print(std::ostream* stream) const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "Printing");
    *stream << "SmartJitterBufferFilter[This=" << static_cast<const void*>(this)
            << ", #DelayedPayloads=" << delayedPayloads_.size() << "]";
}

void SmartJitterBufferFilter::ApplyFilter(Flow payload, const Sink& sink) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "Applying filter");
    const pipeline::MediaType type = payload->GetMediaType();
    if (type != pipeline::MediaType::kRtp && type != pipeline::MediaType::kSrtp) {
        sink(payload);
        return;
    }
    const uint64_t rtpTimeStamp = payload->GetRtpTimeStamp();
    // Finds the last record starting at or before this time stamp. With records at 1000 and 4000,
    // time stamp 3000 gives upper_bound 4000, and one step back reaches 1000. Time stamp 500
    // precedes them all and passes undelayed.
    auto record = delayInfos_.upper_bound(rtpTimeStamp);
    if (record == delayInfos_.begin()) {
        sink(payload);
        return;
    }
    --record;
    const int64_t localTime = payload->GetLocalTimeStamp().count();
    const int64_t transit = math::SaturatingSubtract(localTime, payload->GetTimeStamp().count());
    const int64_t target = record->second.targetTransitDelay.count();
    if (target <= transit) {
        sink(payload);
        return;
    }
    // Only the part of the target not yet spent in transit is waited for: target 80 ms and transit
    // 50 ms give 30 ms. The cap is applied before the minimum is checked.
    const std::chrono::microseconds delay(std::min(maximumDelay_.count(), math::SaturatingSubtract(target, transit)));
    if (delay < minimumDelay_) {
        sink(payload);
        return;
    }
    statistics_->TrackDelayAmount(*payload, delay);
    DelayedPayload delayed{math::SaturatingAdd(localTime, delay.count()),
                           rtpTimeStamp,
                           localTime,
                           payload->GetSequenceNumber(),
                           payload,
                           sink};
    // Must be worked out before the insert changes the front. A payload due only slightly before
    // the current front needs no new timer, as the release tolerance covers the gap.
    const bool resetNeeded =
        delayedPayloads_.empty() ||
        math::SaturatingSubtract(delayedPayloads_.front().releaseTime, delayed.releaseTime) > kReleaseTolerance.count();
    const auto position = std::lower_bound(delayedPayloads_.begin(), delayedPayloads_.end(), delayed);
    // lower_bound found an entry equal in all four ordering fields, so this payload counts as a
    // duplicate and is not queued.
    if (position != delayedPayloads_.end() && !(delayed < *position)) {
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to insert payload [" << *payload << "] with a delay of [" << delay.count() << "us]");
        return;
    }
    const auto index = position - delayedPayloads_.begin();
    if (delayedPayloads_.full()) {
        if (index == 0) {
            // Due before everything held in a full ring: it goes on now.
            sink(payload);
            return;
        }
        // Room is made by sending the front on ahead of its time. That shifts every entry down by
        // one, so a payload meant for index 3 now goes in at index 2. The saved index is used
        // because popping may invalidate the iterator.
        ReleaseEarliest();
        delayedPayloads_.insert(delayedPayloads_.begin() + (index - 1), std::move(delayed));
    } else {
        delayedPayloads_.insert(position, std::move(delayed));
    }
    if (resetNeeded) {
        ResetTimer(delay);
    }
}

// The entry leaves the queue before its sink runs, so the queue is already consistent if the sink
// calls back into this filter.
void SmartJitterBufferFilter::ReleaseEarliest() {
    DelayedPayload earliest = std::move(delayedPayloads_.front());
    delayedPayloads_.pop_front();
    earliest.sink(earliest.payload);
}

// The captured shared pointer keeps the filter alive until the task has run. A null target is
// accepted and ignored.
void SmartJitterBufferFilter::SetTargetTransitDelay(const std::shared_ptr<TargetTransitDelay>& targetTransitDelay) {
    dispatcher_->Dispatch(
        [self = Self(), targetTransitDelay] {
            if (targetTransitDelay != nullptr) {
                self->RecordTargetTransitDelay(*targetTransitDelay);
            }
        },
        "void tavrin::protocol::rtp::SmartJitterBufferFilter::SetTargetTransitDelay(const "
        "std::shared_ptr<TargetTransitDelay> &)");
}

void SmartJitterBufferFilter::RecordTargetTransitDelay(const TargetTransitDelay& record) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "Setting target transit delay");
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    while (!delayInfos_.empty() &&
           math::SaturatingSubtract(now, delayInfos_.begin()->second.creationTime) > kDelayInfoLifetime.count()) {
        delayInfos_.erase(delayInfos_.begin());
    }
    // With no records payloads already pass at once, so a leading zero adds nothing. Once records
    // exist a zero must be stored, because it ends the reach of the one before it.
    if (delayInfos_.empty() && record.targetTransitDelay.count() == 0) {
        return;
    }
    const bool inserted = delayInfos_
                              .emplace(record.startingRtpTimeStamp,
                                       DelayInfo{record.startingRtpTimeStamp, record.targetTransitDelay, now})
                              .second;
    TAVRIN_DEBUG_ASSERT(inserted, "A delay info record already exists for starting RTP timestamp ["
                                      << record.startingRtpTimeStamp << "]");
}

void SmartJitterBufferFilter::ResetTimer(const std::chrono::microseconds& timeout) {
    if (timer_ != nullptr) {
        timer_->Stop();
    }
    timer_ = timerFactory_->CreateTimer(timeout, "");
    // The filter owns the timer, so a strong reference in the handler would form a cycle and keep
    // both alive.
    std::weak_ptr<SmartJitterBufferFilter> weak = Self();
    timer_->RegisterTimeoutHandler([weak](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weak.lock()) {
            self->OnTimerExpired();
        }
    });
    timer_->Start();
}

void SmartJitterBufferFilter::OnTimerExpired() {
    dispatcher_->Dispatch([self = Self()] { self->ReleaseOverduePayloads(); },
                          "void tavrin::protocol::rtp::SmartJitterBufferFilter::OnTimerExpired()");
}

// Sends on everything due now or within the tolerance, then arms the timer for the first entry
// that is not. If the queue runs empty no timer is set; the next payload held finds it empty and
// starts one.
void SmartJitterBufferFilter::ReleaseOverduePayloads() {
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "Releasing overdue payloads");
    while (!delayedPayloads_.empty()) {
        const int64_t releaseTime = delayedPayloads_.front().releaseTime;
        if (math::SaturatingAdd(now, kReleaseTolerance.count()) < releaseTime) {
            ResetTimer(std::chrono::microseconds(releaseTime - now));
            return;
        }
        ReleaseEarliest();
    }
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
