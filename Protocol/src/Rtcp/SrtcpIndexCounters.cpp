/*
 * Keeps one mutex-guarded map from key and SSRC to the next index; a pair without an entry counts
 * as index 0.
 */
#include "Rtcp/SrtcpIndexCounters.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

uint64_t SrtcpIndexCounters::TakeNext(KeyIdentity key, uint32_t senderSsrc) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A new pair is inserted as 0, so successive calls return 0, 1, 2.
    return next_[{key, senderSsrc}]++;
}

uint64_t SrtcpIndexCounters::PeekNext(KeyIdentity key, uint32_t senderSsrc) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = next_.find({key, senderSsrc});
    return found == next_.end() ? 0 : found->second;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
