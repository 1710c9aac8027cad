#pragma once

#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Hands the last TMMBR sent for each media SSRC to the next receiver report answering that SSRC's
// sender report, once. Set from the thread the bit-rate controller reports on, popped on the RTCP
// thread: guarded by its own short lock.
class LastTemporaryMaximumMediaStreamBitRateRequestPacket {
public:
    // The packet now waits in the slot of each SSRC its entries limit, replacing what waited there.
    void SetLastPacket(const std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>& packet);

    // What waits for the SSRC, if anything; the slot is then empty.
    boost::optional<std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>> PopLastPacket(
        const rtp::parsing::RtpSsrc& ssrc);

private:
    std::mutex mutex_;
    std::unordered_map<uint32_t,
                       boost::optional<std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>>>
        slots_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
