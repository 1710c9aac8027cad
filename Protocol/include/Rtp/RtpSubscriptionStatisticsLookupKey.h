/*
 * Keys hash tables by subscription and SSRC together, so the SSRCs of one subscription count
 * apart; equality and hash read the same two fields and must change together.
 */
#pragma once

#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace tavrin {
namespace protocol {
namespace rtp {

// The statistics key of one SSRC of a stream subscription.
struct RtpSubscriptionStatisticsLookupKey {
    SubscriptionStreamIdentifier subscriptionIdentifier;
    parsing::RtpSsrc ssrc;

    bool operator==(const RtpSubscriptionStatisticsLookupKey& other) const {
        return subscriptionIdentifier == other.subscriptionIdentifier && ssrc == other.ssrc;
    }
};

struct RtpSubscriptionStatisticsLookupKeyHash {
    size_t operator()(const RtpSubscriptionStatisticsLookupKey& key) const {
        // Identifier 2 with SSRC 5 gives 0x200000005; the cast must precede the shift, as shifting
        // a 32-bit value by 32 is undefined.
        return std::hash<uint64_t>()(static_cast<uint64_t>(key.subscriptionIdentifier.GetValue()) << 32 |
                                     key.ssrc.GetValue());
    }
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
