#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <memory>
#include <unordered_map>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Hands the last TMMBR sent for each media SSRC to the next receiver report answering that SSRC's
// sender report, once. Used from the connection's RTCP thread only.
class LastTemporaryMaximumMediaStreamBitRateRequestPacket {
public:
    // The packet now waits in the slot of each SSRC its entries limit, replacing what waited there.
    void SetLastPacket(const std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>& packet);

    // What waits for the SSRC, if anything; the slot is then empty.
    boost::optional<std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>> PopLastPacket(
        const rtp::parsing::RtpSsrc& ssrc);

private:
    threading::ThreadAsserter threadAsserter_;
    std::unordered_map<uint32_t,
                       boost::optional<std::shared_ptr<parsing::RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>>>
        slots_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
