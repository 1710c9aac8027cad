/*
 * Compares the sequence number of each RTCP or SRTCP payload with the highest one seen by this
 * filter, then forwards the payload whatever the result. A number that does not grow meets a debug
 * assertion, and a jump forward may be logged. The last number belongs to one filter and has no
 * lock, while the log throttle is atomic and common to all filters, so a gap in one stream can
 * silence the line for another.
 */
#include "Rtcp/InOrderPacketAssertingRtcpDestination.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <atomic>
#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtcp {

namespace {

constexpr int64_t kThrottleMicroseconds = 2000000;

// Shared by every filter of the process: the time of the last gap logged, and the ones dropped since.
std::atomic<int64_t> lastLoggedMicroseconds{INT64_MIN};
std::atomic<uint64_t> droppedMessages{0};

// Whether a gap at now is logged; *dropped the count to report with it.
bool PassesThrottle(int64_t now, uint64_t* dropped) {
    int64_t last = lastLoggedMicroseconds.load();
    for (;;) {
        // INT64_MIN means nothing has been logged yet and is tested first, because subtracting it
        // could overflow. With a last time of 5000000, a gap at 6500000 is only counted and one at
        // 7000000 is logged.
        if (last != INT64_MIN && now - last < kThrottleMicroseconds) {
            droppedMessages.fetch_add(1);
            return false;
        }
        // Of several threads that get here with the same last, one wins the exchange. A failed
        // exchange reloads last, so a loser goes round again and is measured against the winner's
        // time.
        if (lastLoggedMicroseconds.compare_exchange_weak(last, now)) {
            *dropped = droppedMessages.exchange(0);
            return true;
        }
    }
}

struct DroppedNote {
    uint64_t dropped;
};

// Writes nothing for a count of zero, so a line with no drops before it carries no note.
std::ostream& operator<<(std::ostream& stream, const DroppedNote& note) {
    if (note.dropped != 0) {
        logging::LogStatement::WriteDroppedNote(stream, note.dropped, std::chrono::microseconds(kThrottleMicroseconds));
    }
    return stream;
}

}  // namespace

InOrderPacketAssertingRtcpDestination::InOrderPacketAssertingRtcpDestination(
    std::shared_ptr<const environment::ITimeProvider> timeProvider, std::shared_ptr<logging::Logger> logger)
    : timeProvider_(std::move(timeProvider)), logger_(std::move(logger)) {}

void InOrderPacketAssertingRtcpDestination::Print(std::ostream* stream) const {
    *stream << "InOrderPacketAssertingRtcpDestination[LastSequenceNumber=";
    if (lastSequenceNumber_) {
        *stream << *lastSequenceNumber_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

void InOrderPacketAssertingRtcpDestination::ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) {
    const auto type = payload->GetMediaType();
    if (type != pipeline::MediaType::kRtcp && type != pipeline::MediaType::kSrtcp) {
        sink(payload);
        return;
    }
    const uint64_t sequenceNumber = payload->GetSequenceNumber();
    // The first payload sets the starting point, whatever its number.
    if (!lastSequenceNumber_) {
        lastSequenceNumber_ = sequenceNumber;
    } else if (sequenceNumber <= *lastSequenceNumber_) {
        // The last number is kept here, not lowered: after 5, 9, 7 the next payload is still
        // compared with 9, so 10 counts as in order.
        TAVRIN_DEBUG_ASSERT(false, "Payload index [" << sequenceNumber
                                                     << "] should never be less than or equal to the previous index ["
                                                     << *lastSequenceNumber_
                                                     << "]. This can cause browsers to completely drop the packet ["
                                                     << *payload << "].");
    } else {
        // After 9, the number 10 passes quietly and 12 is a gap.
        if (sequenceNumber != *lastSequenceNumber_ + 1) {
            const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
            uint64_t dropped = 0;
            if (PassesThrottle(now, &dropped)) {
                TAVRIN_LOG(logger_, Info) << "Out of order rtcp packet LastSeqNr[" << *lastSequenceNumber_ << "] SeqNr["
                                          << sequenceNumber << "] with SSRC[" << payload->GetPayloadIdentifier()
                                          << "] mediaType[" << type << "]" << DroppedNote{dropped};
            }
        }
        lastSequenceNumber_ = sequenceNumber;
    }
    sink(payload);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
