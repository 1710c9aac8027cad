/*
 * Counts and logs sequence numbers that never arrived, while passing every payload on unchanged.
 * Track records each arrival in a ring indexed by sequence number modulo kCacheSize, and Judge
 * later walks the numbers far enough behind the highest one to see whether each is in its slot.
 * The delay gives reordered packets time to arrive before they are called lost. The ring, the two
 * positions and the counters are unlocked and belong to one thread.
 */
#include "Rtp/LostPacketLoggingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Pipeline/PayloadFlowAccessor.h"

#include <chrono>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {
constexpr std::chrono::seconds kLostPacketLogInterval{2};
}  // namespace

template <typename T>
LostPacketLoggingFilter<T>::LostPacketLoggingFilter(const network::TrafficDirection& direction,
                                                    const std::shared_ptr<logging::Logger>& logger)
    : direction_(direction), logger_(logger->Clone()) {}

template <typename T>
void LostPacketLoggingFilter<T>::Print(std::ostream* stream) const {
    *stream << "LostPacketLoggingFilter[highestSequenceNumber_=" << highestSequenceNumber_
            << ", headOfContinousStreamSequenceNumber_=" << headOfContinousStreamSequenceNumber_ << "]";
}

template <typename T>
void LostPacketLoggingFilter<T>::ApplyFilter(T payload, const pipeline::MediaSinkHandler2<T>& sink) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "LostPacketLoggingFilter::ApplyFilter");
    const std::shared_ptr<pipeline::Payload>& p = pipeline::PayloadFlowAccessor::GetPayload(payload);
    // Null and control payloads are left out of the count but still reach the sink.
    if (p != nullptr && p->GetMediaType() != pipeline::MediaType::kControl) {
        Track(*p);
    }
    // Comes after tracking, because forwarding may move the payload out of the container.
    sink(std::forward<T>(payload));
}

template <typename T>
void LostPacketLoggingFilter<T>::Track(const pipeline::Payload& payload) {
    const uint64_t s = payload.GetSequenceNumber();
    // Zero means that nothing has been tracked yet. The first packet sets both positions, so
    // numbers before it are not counted as lost.
    if (highestSequenceNumber_ == 0) {
        highestSequenceNumber_ = s;
        headOfContinousStreamSequenceNumber_ = s;
    }
    // Either way: a stream whose numbering jumped back would otherwise never be judged again.
    const bool forward = s > highestSequenceNumber_;
    // The larger value is always the one subtracted from, since an unsigned difference would wrap.
    const uint64_t distance = forward ? s - highestSequenceNumber_ : highestSequenceNumber_ - s;
    if (distance > kCacheSize) {
        TAVRIN_LOG(logger_, Warn) << direction_ << " [" << s << "] Resetting lookback after discontinuity ["
                                  << (forward ? "" : "-") << distance << "]:" << payload;
        // Judging restarts just after this packet, so the numbers in the gap are counted neither
        // as dropped nor as confirmed. The totals so far are kept.
        highestSequenceNumber_ = s;
        headOfContinousStreamSequenceNumber_ = s;
        return;
    }
    // A late packet never takes the slot of a newer one, which is still to be judged.
    uint64_t& slot = sequenceNumberCache_[s % kCacheSize];
    if (s > slot) {
        slot = s;
    }
    if (forward) {
        highestSequenceNumber_ = s;
    }
    Judge(payload);
}

template <typename T>
void LostPacketLoggingFilter<T>::Judge(const pipeline::Payload& payload) {
    // Keeps the unsigned subtraction below from wrapping while the numbers are still small.
    if (highestSequenceNumber_ <= kJudgingDistance) {
        return;
    }
    const uint64_t limit = highestSequenceNumber_ - kJudgingDistance;
    // The limit itself is not judged. With the head at 100 and the highest number at 110 plus
    // kJudgingDistance, the limit is 110, so 101 to 109 are judged and the head ends at 109.
    for (uint64_t x = headOfContinousStreamSequenceNumber_ + 1; x < limit; ++x) {
        const uint64_t cached = sequenceNumberCache_[x % kCacheSize];
        // A slot is shared by numbers kCacheSize apart, so the full number is compared; any other
        // value means x is not in the cache.
        if (cached == x) {
            ++confirmedCount_;
        } else {
            ++droppedCount_;
            TAVRIN_LOG_THROTTLED(logger_, Info, kLostPacketLogInterval)
                << direction_ << " [" << x << "] Lost packet with [" << cached
                << "] being in the cache while processing: " << payload;
        }
        // Moving the head along keeps the next call from counting x again, so a packet that
        // arrives after this stays counted as dropped.
        headOfContinousStreamSequenceNumber_ = x;
        // Gives one summary line per kCacheSize judged numbers, with totals since the filter was
        // made.
        if (x % kCacheSize == 0) {
            TAVRIN_LOG(logger_, Info) << direction_ << " [" << x << "] Processed packet, dropped count ["
                                      << droppedCount_ << "] and confirmed count [" << confirmedCount_
                                      << "]: " << payload;
        }
    }
}

// The member bodies are in this source file, so each flow type in use needs its instantiation here
// to link.
template class LostPacketLoggingFilter<const std::shared_ptr<pipeline::Payload>&>;
template class LostPacketLoggingFilter<pipeline::PayloadContainer&&>;

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
