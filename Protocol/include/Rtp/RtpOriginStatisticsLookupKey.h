#pragma once

#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tavrin {
namespace protocol {
namespace rtp {

// The statistics key of one SSRC of a published stream.
struct RtpOriginStatisticsLookupKey {
    StreamIdentifier streamIdentifier;
    parsing::RtpSsrc ssrc;

    bool operator==(const RtpOriginStatisticsLookupKey& other) const {
        return streamIdentifier == other.streamIdentifier && ssrc == other.ssrc;
    }
};

struct RtpOriginStatisticsLookupKeyHash {
    size_t operator()(const RtpOriginStatisticsLookupKey& key) const {
        return std::hash<uint64_t>()(static_cast<uint64_t>(key.streamIdentifier.GetValue()) << 32 |
                                     key.ssrc.GetValue());
    }
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
