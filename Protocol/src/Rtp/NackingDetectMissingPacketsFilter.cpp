/*
 * Tracks which RTP sequence numbers have arrived, finds the holes after the unbroken run and asks
 * the missing packet handler for them, first after a delay and then at growing intervals. Each new
 * RTP packet is recorded, the window slides, the head of the run advances, due requests are
 * collected and the timer is armed for the next one. The timer repeats the last two steps when no
 * packet comes. Both paths share the state under one mutex, and publish requests and release
 * replaced timers only after unlocking. Jitter updates change the delay before a first request.
 */
#include "Rtp/NackingDetectMissingPacketsFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/PayloadInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

// Inserts in order; the end is a checked hint, so a value that belongs elsewhere still goes there. Boost
// 1.81's devector asserts, wrongly, when a value goes before its only element while its free room lies
// behind it (the insertion itself is right; the check was dropped in later releases): such a container
// is refilled in order instead.
template <typename Sorted>
void InsertInOrder(Sorted* sorted, typename Sorted::value_type value) {
    if (sorted->size() == 1 && sorted->value_comp()(value, *sorted->begin())) {
        // Copied out first, because clear() destroys the element.
        const typename Sorted::value_type only = *sorted->begin();
        sorted->clear();
        sorted->insert(sorted->end(), std::move(value));
        sorted->insert(sorted->end(), only);
        return;
    }
    sorted->insert(sorted->end(), std::move(value));
}

constexpr int64_t kMicrosecondsPerMillisecond = 1000;

// a - b, held at the ends of the signed range instead of wrapping.
int64_t SaturatingSubtract(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_sub_overflow(a, b, &result)) {
        // Subtracting a positive number can only overflow downwards, subtracting a negative one
        // only upwards.
        return b > 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return result;
}

int64_t SaturatingMultiply(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_mul_overflow(a, b, &result)) {
        // Operands of different sign have a negative product, so the overflow is held at the lower
        // end.
        return (a < 0) != (b < 0) ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    }
    return result;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
    int64_t result = 0;
    if (__builtin_add_overflow(a, b, &result)) {
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return result;
}

// Rounded half away from zero and held within the signed 64-bit range.
int64_t RoundSaturated(double value) {
    const double rounded = std::round(value);
    // Written as a negation so that NaN, which fails every comparison, lands here too. As a double
    // the constant is 2^63, one more than int64_t can hold, so that value must not reach the cast
    // either.
    if (!(rounded < 9223372036854775807.0)) {
        return std::isnan(rounded) ? 0 : std::numeric_limits<int64_t>::max();
    }
    if (rounded <= -9223372036854775808.0) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(rounded);
}

}  // namespace

NackingDetectMissingPacketsFilter::NackingDetectMissingPacketsFilter(
    const Parameters& parameters, std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const IMissingPacketHandler> missingPacketHandler, std::shared_ptr<logging::Logger> logger,
    std::shared_ptr<network::ITimerFactory> timerFactory)
    : timeProvider_(std::move(timeProvider)),
      missingPacketHandler_(std::move(missingPacketHandler)),
      logger_(std::move(logger)),
      maxRetransmitPayloadAge_(parameters.maxRetransmitPayloadAge),
      initialRetransmitTimeout_(parameters.initialRetransmitTimeout),
      retryRetransmitTimeout_(parameters.retryRetransmitTimeout),
      maxRetransmitRequestsPerPacket_(parameters.maxRetransmitRequestsPerPacket),
      maxPendingRetransmitRequests_(parameters.maxPendingRetransmitRequests),
      maxPayloadAgeMilliseconds_(maxRetransmitPayloadAge_.interval.count()),
      retryUnitMilliseconds_(retryRetransmitTimeout_.interval.count()),
      timerFactory_(std::move(timerFactory)),
      currentInitialRetransmitTimeout_(initialRetransmitTimeout_.interval.count()) {
    // Room for four windows: the entries move back to the middle once in a while, never to new storage.
    receivedPackets_.reserve(4 * (kSequenceNumberWindow + 2));
    // Twice the span of the received packets, because SlideWindow keeps markers for two windows
    // behind the highest number.
    markerSequenceNumbers_.reserve(4 * (2 * kSequenceNumberWindow + 2));
    // The size check made before an insertion lets CollectRequests go one entry past the limit, so
    // the room covers that entry too and the vector need not grow.
    due_.reserve(maxPendingRetransmitRequests_ + 2);
}

NackingDetectMissingPacketsFilter::~NackingDetectMissingPacketsFilter() {
    // A run already posted to the factory's thread holds only a weak pointer and finds nothing
    // once the filter is gone.
    if (timer_ != nullptr) {
        timer_->Stop();
    }
}

void NackingDetectMissingPacketsFilter::Print(std::ostream* stream) const {
    *stream << "NackingDetectMissingPacketsFilter[]";
}

void NackingDetectMissingPacketsFilter::ApplyFilter(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    const pipeline::MediaType type = payload->GetMediaType();
    if (type == pipeline::MediaType::kRtp) {
        Requests requests;
        std::shared_ptr<environment::ITimer> replaced;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A packet above the highest one received is no duplicate: it needs no search.
            const uint64_t sequenceNumber = payload->GetSequenceNumber();
            const bool newest = receivedPackets_.empty() || sequenceNumber > receivedPackets_.rbegin()->first;
            // A duplicate ends here and never reaches the sink. A packet whose entry has already
            // slid out is not recognised and is treated as a new arrival.
            if (!newest && receivedPackets_.count(sequenceNumber) != 0) {
                return;  // a duplicate within the window
            }
            HandleRtp(payload, newest, &requests);
            // Armed after HandleRtp, since the choice of the next due time depends on the updated
            // head and pending entries.
            replaced = ArmTimer(timeProvider_->GetSteadyClockTimePoint());
        }
        // Releasing the old timer here means that whatever its destructor does runs without mutex_
        // held.
        replaced.reset();
        if (!requests.empty()) {
            missingPacketHandler_->HandleMissingPackets(payload, std::move(requests));
        }
    } else if (type == pipeline::MediaType::kControl &&
               payload->GetPayloadInfo().GetMediaType() == pipeline::MediaType::kControl &&
               payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                   pipeline::control::ControlPayloadType::kJitterUpdate &&
               initialRetransmitTimeout_.stdDevMultiple) {
        // Without a standard deviation multiple the initial timeout stays as configured and the
        // update is merely passed on. With one, it is applied here and still goes to the sink.
        std::lock_guard<std::mutex> lock(mutex_);
        HandleJitterUpdate(*payload);
    }
    // Called without the lock, so slow work downstream does not hold up OnTimer.
    sink(payload);
}

// Leaves latest_, the armed timer and the adapted timeout alone. The caller must record a packet
// and set the head before the window is used again, as HandleRtp does.
void NackingDetectMissingPacketsFilter::Reset() {
    receivedPackets_.clear();
    headOfContinuousStream_ = boost::none;
    pendingEntries_.clear();
    markerSequenceNumbers_.clear();
}

void NackingDetectMissingPacketsFilter::HandleRtp(const std::shared_ptr<pipeline::Payload>& payload, bool newest,
                                                  Requests* requests) {
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    // With 1000 as the highest number, 872 still belongs to the window (872 + 128 = 1000), while
    // 871 starts afresh. The packet is then the only one held; `newest` stays false, which merely
    // selects the general insertion below.
    if (!receivedPackets_.empty() && sequenceNumber + kSequenceNumberWindow < receivedPackets_.rbegin()->first) {
        Reset();
    }
    const Received received{payload->GetTimeStamp().count(), payload->GetLocalTimeStamp().count()};
    if (newest) {
        receivedPackets_.emplace_hint(receivedPackets_.end(), sequenceNumber, received);
    } else {
        InsertInOrder(&receivedPackets_, {sequenceNumber, received});
    }
    if (payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame) {
        InsertInOrder(&markerSequenceNumbers_, sequenceNumber);
    }
    // The first packet after a start or a reset begins the run, so numbers below it are not taken
    // for gaps.
    if (!headOfContinuousStream_) {
        headOfContinuousStream_ = sequenceNumber;
    }
    // Its arrival settles any outstanding request; done before CollectRequests, which could
    // otherwise ask for it once more.
    pendingEntries_.get<BySequenceNumber>().erase(sequenceNumber);
    latest_ = payload;
    const auto now = timeProvider_->GetSteadyClockTimePoint();

    // The order matters: sliding may drop the head's entry and moves the head to a packet still
    // held, AdvanceHead needs that entry to start from, and CollectRequests looks for gaps only
    // after the final head.
    SlideWindow();
    AdvanceHead();
    CollectRequests(now, requests);
}

void NackingDetectMissingPacketsFilter::CollectRequests(environment::ITimeProvider::SteadyClockTimePoint now,
                                                        Requests* requests) {
    // Arrival times are compared directly with this value, so local time stamps must be
    // microseconds on the same steady clock.
    const int64_t nowMicroseconds = now.time_since_epoch().count();

    // New gaps after the head, each once the packet after it is older than the initial timeout.
    const int64_t arrivedBefore = SaturatingSubtract(
        nowMicroseconds, SaturatingMultiply(currentInitialRetransmitTimeout_, kMicrosecondsPerMillisecond));
    // Nothing follows a head that is the highest packet: no search for it.
    auto entry = *headOfContinuousStream_ == receivedPackets_.rbegin()->first
                     ? std::prev(receivedPackets_.end())
                     : receivedPackets_.find(*headOfContinuousStream_);
    uint64_t previous = *headOfContinuousStream_;
    // With head 10 and packets 13 and 14 held, 11 and 12 are requested once 13 is old enough; 14
    // follows 13 directly and adds nothing. The size is checked again for each number, so one wide
    // gap cannot run far past the limit.
    for (++entry; entry != receivedPackets_.end() && pendingEntries_.size() <= maxPendingRetransmitRequests_; ++entry) {
        const uint64_t key = entry->first;
        if (entry->second.localTimeStamp < arrivedBefore && previous + 1 < key) {
            for (uint64_t missing = previous + 1;
                 missing < key && pendingEntries_.size() <= maxPendingRetransmitRequests_; ++missing) {
                // A number already pending is left to the repetition below. This includes one that
                // has used up its requests: its entry stays, which keeps it from starting over
                // with a count of 1.
                if (pendingEntries_.get<BySequenceNumber>().count(missing) == 0) {
                    UpdatePendingCollection(missing, 1);
                    (*requests)[missing].sequenceNumber = missing;
                }
            }
        }
        previous = key;
    }

    // Repeated requests of the entries that are due.
    auto& byTimeout = pendingEntries_.get<ByTimeout>();
    // The due entries are copied before any is changed, because erasing and inserting them again
    // would alter the timeout index during the walk. That index is sorted, so the walk ends at the
    // first entry not yet due.
    due_.clear();
    for (auto pending = byTimeout.begin(); pending != byTimeout.end() && pending->timeout < now; ++pending) {
        if (pending->requestCount < maxRetransmitRequestsPerPacket_) {
            due_.push_back(*pending);
        }
    }
    for (const PendingEntry& pending : due_) {
        // Sequence numbers are unique in the collection, so the old entry must go before the one
        // with the higher count can be inserted.
        pendingEntries_.get<BySequenceNumber>().erase(pending.sequenceNumber);
        UpdatePendingCollection(pending.sequenceNumber, pending.requestCount + 1);
        (*requests)[pending.sequenceNumber].sequenceNumber = pending.sequenceNumber;
    }

    for (auto& [missing, request] : *requests) {
        // The markers are those strictly above and strictly below the missing number: for 12 with
        // markers 10 and 15, previous is 10 and next is 15. Where there is none on a side, the
        // field is left unset.
        const auto next = markerSequenceNumbers_.upper_bound(missing);
        if (next != markerSequenceNumbers_.end()) {
            request.nextMarker = *next;
        }
        const auto notBelow = markerSequenceNumbers_.lower_bound(missing);
        if (notBelow != markerSequenceNumbers_.begin()) {
            request.previousMarker = *std::prev(notBelow);
        }
    }
}

std::shared_ptr<environment::ITimer> NackingDetectMissingPacketsFilter::ArmTimer(
    environment::ITimeProvider::SteadyClockTimePoint now) {
    // Without a head nothing has been received, and the rbegin() below would have no element.
    if (timerFactory_ == nullptr || !headOfContinuousStream_) {
        return nullptr;
    }
    const int64_t nowMicroseconds = now.time_since_epoch().count();
    const int64_t timeout = SaturatingMultiply(currentInitialRetransmitTimeout_, kMicrosecondsPerMillisecond);
    // A flag beside a plain value: GCC 12 takes a boost::optional filled in a lambda for uninitialized.
    bool hasEarliest = false;
    int64_t earliest = 0;
    const auto consider = [&hasEarliest, &earliest, nowMicroseconds](int64_t due) {
        // Only times after now count, so the delay passed to CreateTimer is positive.
        if (due > nowMicroseconds && (!hasEarliest || due < earliest)) {
            earliest = due;
            hasEarliest = true;
        }
    };
    // Gaps whose following packet is not yet old enough, and that have a number not yet requested.
    if (pendingEntries_.size() <= maxPendingRetransmitRequests_ &&
        *headOfContinuousStream_ != receivedPackets_.rbegin()->first) {
        auto entry = receivedPackets_.find(*headOfContinuousStream_);
        uint64_t previous = *headOfContinuousStream_;
        for (++entry; entry != receivedPackets_.end(); ++entry) {
            if (previous + 1 < entry->first) {
                bool unrequested = false;
                // One number not yet pending is enough to make the gap count, so the scan stops
                // there.
                for (uint64_t missing = previous + 1; missing < entry->first && !unrequested; ++missing) {
                    unrequested = pendingEntries_.get<BySequenceNumber>().count(missing) == 0;
                }
                if (unrequested) {
                    // The extra microsecond matches the strict comparison in CollectRequests: a
                    // packet that arrived at 1,000,000 with a timeout of 20 ms does not qualify at
                    // 1,020,000, but does at 1,020,001.
                    consider(SaturatingAdd(SaturatingAdd(entry->second.localTimeStamp, timeout), 1));
                }
            }
            previous = entry->first;
        }
    }
    // The next repetition due.
    for (const PendingEntry& pending : pendingEntries_.get<ByTimeout>()) {
        // Entries with no requests left are passed over. The first one that may be repeated has
        // the earliest timeout of its kind, so the search ends with it.
        if (pending.requestCount < maxRetransmitRequestsPerPacket_) {
            consider(SaturatingAdd(pending.timeout.time_since_epoch().count(), 1));
            break;
        }
    }
    if (!hasEarliest) {
        return nullptr;
    }
    const environment::ITimeProvider::SteadyClockTimePoint due{std::chrono::microseconds(earliest)};
    if (timerDue_ && *timerDue_ <= due) {
        return nullptr;  // an earlier timer re-arms once it has run
    }
    auto timer = timerFactory_->CreateTimer(std::chrono::microseconds(earliest - nowMicroseconds), "NACK");
    // The filter owns the timer and the timer owns its handler, so a strong pointer here would
    // form a cycle. shared_from_this() also requires a filter used with a timer factory to be
    // owned by a shared_ptr.
    const std::weak_ptr<NackingDetectMissingPacketsFilter> weak =
        std::static_pointer_cast<NackingDetectMissingPacketsFilter>(shared_from_this());
    const std::weak_ptr<network::ITimerFactory> factory = timerFactory_;
    timer->RegisterTimeoutHandler([weak, factory, due](const std::shared_ptr<environment::ITimer>&) {
        // Off the timer's own handler, so that the timer it replaces may go.
        if (const auto target = factory.lock()) {
            target->Post(
                [weak, due] {
                    if (const auto self = weak.lock()) {
                        self->OnTimer(due);
                    }
                },
                "NackingDetectMissingPacketsFilter::OnTimer");
        }
    });
    // Started only once the handler is registered, so that it cannot expire without one.
    timer->Start();
    timerDue_ = due;
    // After the swap the local variable holds the previous timer, which the caller releases after
    // unlocking.
    std::swap(timer, timer_);
    return timer;
}

void NackingDetectMissingPacketsFilter::OnTimer(environment::ITimeProvider::SteadyClockTimePoint due) {
    Requests requests;
    std::shared_ptr<pipeline::Payload> trigger;
    std::shared_ptr<environment::ITimer> replaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A run posted by a timer since replaced carries another due time. It must not clear the
        // record of the newer timer, or ArmTimer would take that one for gone.
        if (timerDue_ && *timerDue_ == due) {
            timerDue_.reset();
        }
        if (latest_ == nullptr || !headOfContinuousStream_) {
            return;
        }
        // One reading serves both calls: what is not yet due for CollectRequests lies in the
        // future for ArmTimer, so nothing falls between them.
        const auto now = timeProvider_->GetSteadyClockTimePoint();
        CollectRequests(now, &requests);
        replaced = ArmTimer(now);
        // Copied under the lock, because the receive thread may replace latest_ as soon as it is
        // released.
        trigger = latest_;
    }
    replaced.reset();
    if (!requests.empty()) {
        missingPacketHandler_->HandleMissingPackets(trigger, std::move(requests));
    }
}

// Drops old entries by media time and then by sequence number. The highest packet survives both
// steps, so the container is never empty afterwards, and removal only from the front keeps the
// head either present or below the first entry.
void NackingDetectMissingPacketsFilter::SlideWindow() {
    const uint64_t highest = receivedPackets_.rbegin()->first;
    const int64_t newestTimeStamp = receivedPackets_.rbegin()->second.timeStamp;
    const uint64_t head = *headOfContinuousStream_;

    // Older in media time than the payload age (the newest itself always stays).
    const int64_t oldestKept = SaturatingSubtract(
        newestTimeStamp, SaturatingMultiply(maxPayloadAgeMilliseconds_, kMicrosecondsPerMillisecond));
    // With a payload age of 500 ms and a newest time stamp of 2,000,000, entries below 1,500,000
    // go. The walk stops at the first entry young enough, so an older time stamp behind it stays
    // for now.
    auto keep = receivedPackets_.begin();
    while (keep->first != highest && keep->second.timeStamp < oldestKept) {
        ++keep;
    }
    receivedPackets_.erase(receivedPackets_.begin(), keep);

    // The check keeps the unsigned subtraction from wrapping early in the numbering. With 1000 as
    // the highest number, 872 is the lowest kept, for packets and pending entries alike; dropping
    // a pending entry ends its repetitions and frees room under the limit.
    if (highest > kSequenceNumberWindow) {
        const uint64_t lowest = highest - kSequenceNumberWindow;
        // Walked from the front rather than searched: what lies below goes anyway, mostly one entry.
        receivedPackets_.erase(receivedPackets_.begin(),
                               std::find_if(receivedPackets_.begin(), receivedPackets_.end(),
                                            [lowest](const auto& entry) { return entry.first >= lowest; }));
        auto& bySequenceNumber = pendingEntries_.get<BySequenceNumber>();
        bySequenceNumber.erase(bySequenceNumber.begin(), bySequenceNumber.lower_bound(lowest));
        if (highest > 2 * kSequenceNumberWindow) {
            // Markers reach back a second window so that a missing number at the lower edge can
            // still find its previous marker. With 1000 as the highest number, those above 744
            // stay.
            const uint64_t oldestMarkerKept = highest - 2 * kSequenceNumberWindow;
            markerSequenceNumbers_.erase(
                markerSequenceNumbers_.begin(),
                std::find_if(markerSequenceNumbers_.begin(), markerSequenceNumbers_.end(),
                             [oldestMarkerKept](uint64_t marker) { return marker > oldestMarkerKept; }));
        }
    }
    // The head's own packet has been dropped, so the run restarts at the oldest packet held and
    // gaps before it are no longer searched for new requests.
    if (head < receivedPackets_.begin()->first) {
        headOfContinuousStream_ = receivedPackets_.begin()->first;
    }
}

void NackingDetectMissingPacketsFilter::AdvanceHead() {
    // In order, the head is the packet before the newest: found from the end without a search.
    const auto last = std::prev(receivedPackets_.end());
    auto head = last;
    if (last->first != *headOfContinuousStream_) {
        // The search covers a head further back, as when a gap is open. It relies on the head
        // being a held packet, which SlideWindow has ensured.
        head = last != receivedPackets_.begin() && std::prev(last)->first == *headOfContinuousStream_
                   ? std::prev(last)
                   : receivedPackets_.find(*headOfContinuousStream_);
    }
    // Runs on through packets that had been waiting behind a gap: with head 10 and 12 and 13 held,
    // the arrival of 11 moves the head to 13.
    for (auto next = std::next(head); next != receivedPackets_.end() && next->first == head->first + 1; ++next) {
        head = next;
    }
    headOfContinuousStream_ = head->first;
}

void NackingDetectMissingPacketsFilter::HandleJitterUpdate(const pipeline::Payload& payload) {
    // Whole milliseconds only: 7,900 microseconds count as 7.
    const int64_t jitter =
        payload.GetPayloadInfo().GetControlInfo().GetDurationValue().count() / kMicrosecondsPerMillisecond;
    // Starts from the configured interval, not the current one, so successive updates do not add
    // up. With 20 ms, a multiple of 2.5 and a jitter of 7 ms, 17.5 rounds to 18 and gives 38 ms.
    int64_t candidate =
        SaturatingAdd(initialRetransmitTimeout_.interval.count(),
                      RoundSaturated(*initialRetransmitTimeout_.stdDevMultiple * static_cast<double>(jitter)));
    if (initialRetransmitTimeout_.maxInterval) {
        candidate = std::min<int64_t>(initialRetransmitTimeout_.maxInterval->count(), candidate);
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
        << "Adjusting initial RTX timeout from [" << currentInitialRetransmitTimeout_ << "ms] to [" << candidate
        << "ms] because jitter has changed to [" << jitter << "ms]";
    // Set after the log statement, which prints the old value. A timer already armed keeps its
    // time; the next CollectRequests and ArmTimer calls use the new timeout.
    currentInitialRetransmitTimeout_ = candidate;
}

// Takes no lock itself: CollectRequests calls it with mutex_ held, and a std::mutex cannot be
// locked twice by one thread. The sequence number must not be pending already.
void NackingDetectMissingPacketsFilter::UpdatePendingCollection(uint64_t sequenceNumber, size_t requestCount) {
    TAVRIN_DEBUG_ASSERT(requestCount != 0, "Request count must be larger than zero");
    // The wait grows with the count: with a retry unit of 50 ms, the first request waits 50 ms for
    // its repetition, the second 100 ms and the third 150 ms, or 150,000 microseconds.
    const int64_t wait = SaturatingMultiply(
        SaturatingMultiply(static_cast<int64_t>(requestCount), retryUnitMilliseconds_), kMicrosecondsPerMillisecond);
    const environment::ITimeProvider::SteadyClockTimePoint timeout(std::chrono::microseconds(
        SaturatingAdd(timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count(), wait)));
    const bool inserted = pendingEntries_.insert(PendingEntry{sequenceNumber, requestCount, timeout}).second;
    TAVRIN_DEBUG_ASSERT(inserted, "Failed to insert record into pending queue");
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
