/*
 * Restores sequence order by passing on the next expected payload at once and holding those that
 * arrive after a gap. Held entries sit in one container with two indexes: the sequence number
 * decides what is sent next, the insertion time decides when waiting ends. Each path that sends a
 * media payload moves lastSentSeqNr_ forward, and that number in turn decides what is late, next
 * or early. The caller is expected to use GetTimeUntilNextOverduePayload to time its calls to
 * SendOverduePayloads.
 */
#include "OrderingPlaybackBufferWorker.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

namespace {

constexpr std::chrono::seconds kLogInterval{2};

// The media type is tested first, so control info is read only from control payloads.
bool IsFlush(const pipeline::Payload& payload) {
    const auto& info = payload.GetPayloadInfo();
    return info.GetMediaType() == pipeline::MediaType::kControl &&
           info.GetControlInfo().GetControlPayloadType() == pipeline::control::ControlPayloadType::kFlushPackets;
}

}  // namespace

OrderingPlaybackBufferWorker::OrderingPlaybackBufferWorker(
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const IPayloadInsertionTimeStampStrategy>& strategy,
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<DurationObservable>& holdDuration)
    : timeProvider_(timeProvider),
      strategy_(strategy),
      logger_(logger),
      holdDuration_(std::make_shared<std::atomic<int64_t>>(0)) {
    if (holdDuration) {
        // The callback holds a weak pointer to the value and not to the worker, so a delivery that
        // comes after the worker is gone finds nothing to store into.
        const std::weak_ptr<std::atomic<int64_t>> target = holdDuration_;
        holdDurationSubscription_ = holdDuration->Subscribe(
            DurationObservable::SubscriberType([target](const std::chrono::microseconds& value) {
                if (const auto alive = target.lock()) {
                    alive->store(value.count());
                }
            }));
    }
}

OrderingPlaybackBufferWorker::~OrderingPlaybackBufferWorker() {
    if (holdDurationSubscription_) {
        holdDurationSubscription_->Dispose();
    }
}

void OrderingPlaybackBufferWorker::SetHoldDuration(std::chrono::microseconds holdDuration) {
    holdDuration_->store(holdDuration.count());
}

// Each entry goes to the sink it arrived with. The number advances only after the sink returns.
void OrderingPlaybackBufferWorker::SendPayloadMapEntry(const PayloadMapEntry& entry) {
    entry.sink(entry.payload);
    lastSentSeqNr_ = entry.sequenceNumber;
}

// Looks up the successor afresh each round because every send moves the expected number. With 4
// sent and 5, 6 and 8 held, it sends 5 and 6 and stops at the gap.
void OrderingPlaybackBufferWorker::SendAndEraseConsecutivePayloads() {
    auto& bySequenceNumber = payloadMap_.get<BySequenceNumber>();
    for (auto next = bySequenceNumber.find(lastSentSeqNr_ + 1); next != bySequenceNumber.end();
         next = bySequenceNumber.find(lastSentSeqNr_ + 1)) {
        SendPayloadMapEntry(*next);
        bySequenceNumber.erase(next);
    }
}

// Gaps below the limit are skipped, which gives up on the missing numbers: once lastSentSeqNr_ has
// passed them, they count as late.
size_t OrderingPlaybackBufferWorker::SendAndErasePayloadsUpTo(uint64_t sequenceNumber) {
    auto& bySequenceNumber = payloadMap_.get<BySequenceNumber>();
    const auto end = bySequenceNumber.upper_bound(sequenceNumber);
    size_t sent = 0;
    for (auto entry = bySequenceNumber.begin(); entry != end; ++entry) {
        SendPayloadMapEntry(*entry);
        ++sent;
    }
    bySequenceNumber.erase(bySequenceNumber.begin(), end);
    return sent;
}

void OrderingPlaybackBufferWorker::ProcessIncomingPayload(
    const std::shared_ptr<pipeline::Payload>& payload,
    const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) {
    // Control payloads have no place in the sequence: they go straight through, ahead of anything
    // held. A flush first empties the buffer in ascending order, gaps included, and is itself
    // forwarded last.
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        if (IsFlush(*payload)) {
            auto& bySequenceNumber = payloadMap_.get<BySequenceNumber>();
            for (const auto& entry : bySequenceNumber) {
                SendPayloadMapEntry(entry);
            }
            bySequenceNumber.clear();
        }
        sink(payload);
        return;
    }
    const auto insertionTime = strategy_->TryGetInsertionTimeStamp(payload);
    if (!insertionTime) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to obtain insertion timestamp for payload, will drop: Payload " << *payload);
        return;
    }
    const int64_t timestamp = insertionTime->time_since_epoch().count();
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    // The first media payload sets the starting point, whatever its number. If it is 100, a 99
    // arriving later is dropped.
    if (!hasSentFirstPayload_) {
        sink(payload);
        lastSentSeqNr_ = sequenceNumber;
        hasSentFirstPayload_ = true;
        return;
    }
    auto& bySequenceNumber = payloadMap_.get<BySequenceNumber>();
    // The second test catches a duplicate of a held payload, which the unique index would
    // otherwise refuse, making the insertion check below throw.
    if (sequenceNumber <= lastSentSeqNr_ || bySequenceNumber.count(sequenceNumber) != 0) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
            << "[" << *this << "] dropping payload because out of order or already in buffer. Dropped payload ["
            << *payload << "]";
        return;
    }
    if (sequenceNumber == lastSentSeqNr_ + 1) {
        // The next in sequence goes on without a stop in the buffer, and its held successors after it.
        sink(payload);
        lastSentSeqNr_ = sequenceNumber;
        SendAndEraseConsecutivePayloads();
        return;
    }
    // The number lies beyond the next expected one, so the payload waits, together with its sink
    // and insertion time.
    TAVRIN_CHECK(payloadMap_.insert(PayloadMapEntry{sequenceNumber, timestamp, payload, sink}).second,
                 "Payload insertion into map failed with incoming payload index ["
                     << sequenceNumber << "] and last sent sequence number [" << lastSentSeqNr_
                     << "] for the following payload: " << *payload);
    SendAndEraseConsecutivePayloads();
}

void OrderingPlaybackBufferWorker::SendOverduePayloads() {
    // Hold duration and current time are read once, so time spent in the sinks does not make
    // further payloads overdue within this call.
    const int64_t holdDuration = holdDuration_->load();
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    auto& byTimestamp = payloadMap_.get<ByTimestamp>();
    while (!byTimestamp.empty()) {
        const auto earliest = byTimestamp.begin();
        // The comparison is strict: with a hold of 100 us and insertion at 1000, the payload is
        // still kept at 1100 and goes at 1101.
        if (!(earliest->timestamp + holdDuration < now)) {
            return;
        }
        const int64_t started = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
        // This copy keeps the payload alive for the log statement, as its entry is erased by the
        // next call.
        const std::shared_ptr<pipeline::Payload> overdue = earliest->payload;
        // Everything numbered below the overdue payload goes first, overdue or not, to keep the
        // order. With 4 sent, 6, 7 and 9 held and 7 overdue, this sends 6 and 7.
        const size_t sent = SendAndErasePayloadsUpTo(earliest->sequenceNumber);
        const int64_t spent = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count() - started;
        TAVRIN_LOG_THROTTLED(logger_, Debug, kLogInterval)
            << "[" << *this << "] sent [" << sent << "] overdue payloads in [" << spent << "us] up to payload ["
            << *overdue << "].";
        // Closing the gap may have made held successors next in line; they follow without waiting
        // out their own hold time.
        SendAndEraseConsecutivePayloads();
    }
}

// Negative once the deadline has passed: with a hold of 100 us and insertion at 1000, the result
// is 70 at 1030 and -50 at 1150. An empty buffer has no deadline and gives none.
boost::optional<std::chrono::microseconds> OrderingPlaybackBufferWorker::GetTimeUntilNextOverduePayload() const {
    const auto& byTimestamp = payloadMap_.get<ByTimestamp>();
    if (byTimestamp.empty()) {
        return boost::none;
    }
    return std::chrono::microseconds(holdDuration_->load() + byTimestamp.begin()->timestamp -
                                     timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count());
}

void OrderingPlaybackBufferWorker::Print(std::ostream* stream) const {
    *stream << "OrderingPlaybackBufferWorker[holdDuration=" << holdDuration_->load()
            << "us, numPayloads=" << payloadMap_.size() << ", lastSentSeqNr=" << lastSentSeqNr_ << "]";
}

}  // namespace media
}  // namespace tavrin
