#pragma once

#include "Media/ClockResolverResolutionMissMode.h"

#include "Common/System/IPrintable.h"
#include "Pipeline/MediaProtocol.h"

#include <atomic>
#include <cstdint>
#include <ostream>
#include <unordered_map>

namespace tavrin {
namespace media {

// The RTP clock rate of each protocol of one stream, from its description. The table is fixed at
// construction; only the protocol resolved last changes, atomically, so any thread may ask.
class ClockRateResolver final : public system::IPrintable {
public:
    using ClockRates = std::unordered_map<pipeline::MediaProtocol, uint32_t>;

    ClockRateResolver(ClockResolverResolutionMissMode missMode, uint32_t defaultClockRate, ClockRates clockRates);

    // The protocol's rate; the default for a protocol not in the table (reported in the asserting mode).
    uint32_t Resolve(const pipeline::MediaProtocol& protocol);
    // The rate of the protocol resolved last, or the default before any.
    uint32_t GetLastResolvedOrDefault() const;
    uint32_t GetDefaultClockRate() const { return defaultClockRate_; }

    void Print(std::ostream* stream) const override;

private:
    const ClockResolverResolutionMissMode missMode_;
    const uint32_t defaultClockRate_;
    const ClockRates clockRates_;
    std::atomic<pipeline::MediaProtocol> lastResolvedProtocol_{pipeline::MediaProtocol::kUndefined};
};

}  // namespace media
}  // namespace tavrin
