/*
 * Keeps a sliding record of accepted indexes, which callers query before they accept a new one.
 */
#include "Rtcp/RtcpReplayWindow.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

bool RtcpReplayWindow::IsReplayedOrTooOld(uint32_t index) const {
    if (!hasReceived_ || index > highest_) {
        return false;
    }
    const uint32_t age = highest_ - index;
    return age >= kWindowSize || (received_ & (uint64_t{1} << age)) != 0;
}

void RtcpReplayWindow::Accept(uint32_t index) {
    if (!hasReceived_) {
        hasReceived_ = true;
        highest_ = index;
        received_ = 1;
        return;
    }
    if (index > highest_) {
        const uint32_t shift = index - highest_;
        // A 64-bit shift by 64 or more is undefined, hence the explicit zero; going from 100 to
        // 103 moves index 100 to bit 3.
        received_ = shift >= kWindowSize ? 0 : received_ << shift;
        received_ |= 1;
        highest_ = index;
        return;
    }
    received_ |= uint64_t{1} << (highest_ - index);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
