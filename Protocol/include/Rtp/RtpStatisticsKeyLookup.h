#pragma once

#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"

#include <unordered_map>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {

// Which stream's statistics an SSRC of a connection counts in. Used from the connection's RTCP
// thread only.
class RtpStatisticsKeyLookup {
public:
    void AddSsrc(const parsing::RtpSsrc& ssrc, const StreamIdentifier& streamIdentifier) {
        streams_[ssrc.GetValue()] = streamIdentifier;
    }

    boost::optional<RtpOriginStatisticsLookupKey> TryGetKey(const parsing::RtpSsrc& ssrc) const {
        const auto found = streams_.find(ssrc.GetValue());
        if (found == streams_.end()) {
            return boost::none;
        }
        return RtpOriginStatisticsLookupKey{found->second, ssrc};
    }

private:
    std::unordered_map<uint32_t, StreamIdentifier> streams_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
