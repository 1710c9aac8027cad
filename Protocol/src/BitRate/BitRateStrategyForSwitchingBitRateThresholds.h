#pragma once

#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Protocol/BitRate/BitRateStrategyParameters.h"
#include "Protocol/BitRate/IBitRateStrategy.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Keeps a multi-bit-rate stream from jumping back and forth across its thresholds: every drop into
// (or through) a lower band is recorded, and once a band has seen "number-of-downgrades" of them
// within "jump-window", the bit rate is held to that band's upper limit for the next jump window.
class BitRateStrategyForSwitchingBitRateThresholds : public IBitRateStrategy, public system::IPrintable {
public:
    static constexpr double kBandUpperLimitFactor = 1.25;

    struct Entry {
        uint64_t bitRateThreshold;
        std::chrono::microseconds timestamp;
    };

    // One strategy per parameter table, all over the same thresholds; none for fewer than two
    // thresholds. A table without both keys fails a throwing check.
    static std::vector<std::shared_ptr<IBitRateStrategy>> TryCreateBitRateStrategiesForSwitchingBitRateThresholds(
        const std::set<uint64_t>& thresholds, uint32_t ssrc, const std::vector<SwitchingThresholdsParameters>& tables,
        const std::shared_ptr<logging::Logger>& logger);

    BitRateStrategyForSwitchingBitRateThresholds(const std::set<uint64_t>& thresholds, uint32_t ssrc,
                                                 std::chrono::milliseconds jumpWindow, uint64_t numberOfDowngrades,
                                                 std::shared_ptr<logging::Logger> logger);

    bool TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t senderSsrc, const BitRateSummary& summary,
                          const BitRateValue& current, BitRateSource* source, uint64_t* bitRate) override;
    void Print(std::ostream* stream) const override;

    const std::map<uint64_t, uint64_t>& GetBitRateThresholds() const { return bitRateThresholds_; }

private:
    std::map<uint64_t, uint64_t>::const_iterator BandOf(uint64_t bitRate) const;
    void AddEntries(std::map<uint64_t, uint64_t>::const_iterator from, std::map<uint64_t, uint64_t>::const_iterator to,
                    std::chrono::microseconds now);

    std::map<uint64_t, uint64_t> bitRateThresholds_;
    const uint32_t ssrc_;
    const int64_t jumpWindow_;
    const uint64_t numberOfDowngrades_;
    const std::shared_ptr<logging::Logger> logger_;
    uint64_t lastBitRateThreshold_ = 0;
    std::optional<BitRateValue> bitRateLimitation_;
    // Oldest first, and the number of entries of each threshold.
    std::deque<Entry> downgradeEntries_;
    std::map<uint64_t, uint64_t> entryCounts_;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
