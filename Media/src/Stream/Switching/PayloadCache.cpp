/*
 * Keeps payloads in the order of their sequence numbers, hands them out from the front and
 * measures the time they span.
 */
#include "Stream/Switching/PayloadCache.h"

#include <utility>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

void PayloadCache::Insert(const std::shared_ptr<pipeline::Payload>& payload) {
    payloads_.emplace(payload->GetSequenceNumber(), payload);
}

// The cache must not be empty, since the first element is used unchecked. The pointer is moved out
// before the erase destroys its element.
std::shared_ptr<pipeline::Payload> PayloadCache::TakeOldest() {
    const auto oldest = payloads_.begin();
    std::shared_ptr<pipeline::Payload> payload = std::move(oldest->second);
    payloads_.erase(oldest);
    return payload;
}

// Spans from the start of the first payload to the end of the last: time stamps of 1,000 ms and
// 1,040 ms with a last duration of 20 ms give 60 ms, or 40 ms if that duration isn't set.
std::chrono::microseconds PayloadCache::GetSize() const {
    if (payloads_.empty()) {
        return std::chrono::microseconds(0);
    }
    const pipeline::Payload& oldest = *payloads_.begin()->second;
    const pipeline::Payload& newest = *payloads_.rbegin()->second;
    const pipeline::Payload::Duration duration = newest.GetDuration() == pipeline::Payload::kDurationNotSet
                                                     ? pipeline::Payload::Duration(0)
                                                     : newest.GetDuration();
    return newest.GetTimeStamp() + duration - oldest.GetTimeStamp();
}

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
