/*
 * Maps each RTP or SRTP packet to one table slot and compares it with the number stored there,
 * then either drops it or records it and passes it on. Null and other payloads bypass the table.
 */
#include "Rtp/DuplicatePayloadDroppingFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Math/SaturatingArithmetic.h"

#include <algorithm>
#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtp {

DuplicatePayloadDroppingFilter::DuplicatePayloadDroppingFilter(const std::shared_ptr<logging::Logger>& logger)
    : logger_(logger->Clone()) {}

void DuplicatePayloadDroppingFilter::Print(std::ostream* stream) const {
    *stream << "DuplicatePayloadDroppingFilter[]";
}

void DuplicatePayloadDroppingFilter::ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) {
    if (payload == nullptr || (payload->GetMediaType() != pipeline::MediaType::kRtp &&
                               payload->GetMediaType() != pipeline::MediaType::kSrtp)) {
        sink(payload);
        return;
    }
    const uint64_t s = payload->GetSequenceNumber();
    const int64_t t = payload->GetTimeStamp().count();
    Entry& entry = entries_[s % kTableSize];
    // A number accepted at 1000000 expires at 3000000, so its repeat is dropped while
    // latestMediaTime_ is at most 3000000. A dropped repeat changes neither the entry nor the
    // clock.
    if (entry.used && entry.sequenceNumber == s && entry.expiry >= latestMediaTime_) {
        TAVRIN_LOG_THROTTLED(logger_, Info, std::chrono::seconds(2))
            << "DuplicatePayloadDroppingFilter[]: Dropping payload [" << *payload << "]";
        return;
    }
    // Replaces whatever number held the slot: 5 and 2053 share slot 5.
    entry.sequenceNumber = s;
    entry.expiry = math::SaturatingAdd(t, kLifetimeMicroseconds);
    entry.used = true;
    // A late packet must not turn the clock back.
    latestMediaTime_ = std::max(latestMediaTime_, t);
    sink(payload);
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
