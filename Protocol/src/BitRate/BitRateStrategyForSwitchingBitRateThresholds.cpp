/*
 * Counts how often the current bit rate falls to a lower threshold band and, after enough falls
 * within a time window, caps proposals at a band's upper limit for one window. A factory builds
 * one strategy per configuration table, all with the same thresholds. An update first expires old
 * entries and an old limitation, then compares the current band with that of the previous call,
 * records a fall, perhaps sets a limitation, and finally applies it. The entry queue and the
 * per-threshold counts describe the same falls and must change together.
 */
#include "BitRate/BitRateStrategyForSwitchingBitRateThresholds.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <sstream>

namespace tavrin {
namespace protocol {
namespace bitrate {

namespace {

using BitRateStrategyForSwitchingBitRateThresholdsKey = sdp::SdpXBitRateSwitchingThresholdsType;
constexpr const char* kBitRateStrategyForSwitchingBitRateThresholdsKeyTypeName =
    "tavrin::protocol::sdp::SdpXBitRateSwitchingThresholdsType";
constexpr std::chrono::seconds kBitRateStrategyForSwitchingBitRateThresholdsLogInterval{2};

template <typename T>
T GetValueFromConfig(const SwitchingThresholdsParameters& configuration,
                     BitRateStrategyForSwitchingBitRateThresholdsKey key) {
    const auto found = configuration.find(key);
    if (found == configuration.end()) {
        std::ostringstream text;
        text << "[";
        PrintParameterKey(text, key, kBitRateStrategyForSwitchingBitRateThresholdsKeyTypeName);
        text << "] must be in configuration map [";
        PrintParameterTable(text, configuration, kBitRateStrategyForSwitchingBitRateThresholdsKeyTypeName);
        TAVRIN_FAIL(text.str() << "]");
    }
    return std::get<T>(found->second);
}

// Saturates at the largest uint64_t, because converting a double of 2^64 or more would be
// undefined.
uint64_t TimesUpperLimitFactor(uint64_t threshold) {
    const double product =
        static_cast<double>(threshold) * BitRateStrategyForSwitchingBitRateThresholds::kBandUpperLimitFactor;
    return product >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(product);
}

}  // namespace

std::vector<std::shared_ptr<IBitRateStrategy>>
BitRateStrategyForSwitchingBitRateThresholds::TryCreateBitRateStrategiesForSwitchingBitRateThresholds(
    const std::set<uint64_t>& thresholds, uint32_t ssrc, const std::vector<SwitchingThresholdsParameters>& tables,
    const std::shared_ptr<logging::Logger>& logger) {
    std::vector<std::shared_ptr<IBitRateStrategy>> strategies;
    // With fewer than two thresholds there is no lower band to fall to. The return comes before
    // the tables are read, so a missing key does not fail in that case.
    if (thresholds.size() < 2) {
        return strategies;
    }
    strategies.reserve(tables.size());
    for (const auto& table : tables) {
        const auto jumpWindow = GetValueFromConfig<std::chrono::milliseconds>(
            table, BitRateStrategyForSwitchingBitRateThresholdsKey::kJumpWindow);
        const auto downgrades = GetValueFromConfig<unsigned long>(
            table, BitRateStrategyForSwitchingBitRateThresholdsKey::kNumberOfDowngrades);
        auto strategy = std::make_shared<BitRateStrategyForSwitchingBitRateThresholds>(thresholds, ssrc, jumpWindow,
                                                                                       downgrades, logger);
        std::ostringstream bands;
        const char* separator = "";
        for (const auto& band : strategy->bitRateThresholds_) {
            bands << separator << band.first << "=" << band.second;
            separator = ", ";
        }
        TAVRIN_LOG(logger, Debug) << "[" << *strategy << "] Strategy is created with bit rate thresholds ["
                                  << bands.str() << "]";
        strategies.push_back(std::move(strategy));
    }
    return strategies;
}

BitRateStrategyForSwitchingBitRateThresholds::BitRateStrategyForSwitchingBitRateThresholds(
    const std::set<uint64_t>& thresholds, uint32_t ssrc, std::chrono::milliseconds jumpWindow,
    uint64_t numberOfDowngrades, std::shared_ptr<logging::Logger> logger)
    : ssrc_(ssrc),
      jumpWindow_(jumpWindow.count() * 1000),
      numberOfDowngrades_(numberOfDowngrades),
      logger_(std::move(logger)) {
    for (auto it = thresholds.begin(); it != thresholds.end(); ++it) {
        const auto next = std::next(it);
        // The set is sorted without duplicates, so the next threshold minus one is never below
        // this one. Thresholds 300000 and 900000 limit the first band to 899999 at most, or less
        // if the factor gives less.
        const uint64_t limit = TimesUpperLimitFactor(*it);
        bitRateThresholds_[*it] = next == thresholds.end() ? limit : std::min(*next - 1, limit);
    }
}

void BitRateStrategyForSwitchingBitRateThresholds::Print(std::ostream* stream) const {
    *stream << "BitRateStrategyForSwitchingBitRateThresholds[jumpWindow=" << jumpWindow_
            << "us, numberOfDowngrades=" << numberOfDowngrades_ << "]";
}

// Finds the greatest threshold at or below the rate; a rate under the lowest threshold belongs to
// the lowest band. With 300000 and 900000, both 100000 and 500000 yield 300000. The map must not
// be empty, since callers dereference the result.
std::map<uint64_t, uint64_t>::const_iterator BitRateStrategyForSwitchingBitRateThresholds::BandOf(
    uint64_t bitRate) const {
    auto band = bitRateThresholds_.upper_bound(bitRate);
    return band == bitRateThresholds_.begin() ? band : std::prev(band);
}

// Records one fall per band from `from` up to but not including `to`, so a drop over several bands
// counts for each band passed and the one reached, not for the one left.
void BitRateStrategyForSwitchingBitRateThresholds::AddEntries(std::map<uint64_t, uint64_t>::const_iterator from,
                                                              std::map<uint64_t, uint64_t>::const_iterator to,
                                                              std::chrono::microseconds now) {
    for (auto band = from; band != to; ++band) {
        downgradeEntries_.push_back({band->first, now});
        ++entryCounts_[band->first];
    }
}

bool BitRateStrategyForSwitchingBitRateThresholds::TryUpdateBitRate(const std::chrono::microseconds& now, uint32_t,
                                                                    const BitRateSummary&, const BitRateValue& current,
                                                                    BitRateSource* source, uint64_t* bitRate) {
    // Entries are appended in call order, so with a non-decreasing `now` the oldest is in front
    // and the loop may stop at the first one still inside the window. An entry exactly one window
    // old stays.
    while (!downgradeEntries_.empty() && downgradeEntries_.front().timestamp.count() < now.count() - jumpWindow_) {
        const auto count = entryCounts_.find(downgradeEntries_.front().bitRateThreshold);
        // Counts that reach zero are erased because the last key of the map is read below as the
        // highest threshold with live entries.
        if (--count->second == 0) {
            entryCounts_.erase(count);
        }
        downgradeEntries_.pop_front();
    }
    if (bitRateLimitation_ && now.count() > bitRateLimitation_->Timestamp.count() + jumpWindow_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kBitRateStrategyForSwitchingBitRateThresholdsLogInterval)
            << "[" << *this << "] Removing bit rate limitation [" << bitRateLimitation_ << "] for ssrc [" << ssrc_
            << "]";
        bitRateLimitation_.reset();
    }
    // Taken after the expiry, so a call that removes a limitation may also set a new one.
    const bool active = bitRateLimitation_.has_value();
    const auto band = BandOf(current.BitsPerSecond);
    const uint64_t previous = lastBitRateThreshold_;
    if (band->first < previous) {
        if (entryCounts_.empty() || entryCounts_.rbegin()->first < previous) {
            AddEntries(band, bitRateThresholds_.find(previous), now);
        } else if (!active) {
            // An earlier, larger fall is still on record, so this one counts again up to and
            // including its highest threshold. With bands 100 to 400 in steps of 100, a fall from
            // 400 to 100, a rise to 200 and a fall to 100 count 100, 200 and 300 twice.
            AddEntries(band, std::next(bitRateThresholds_.find(entryCounts_.rbegin()->first)), now);
        } else {
            // Here, while a limitation is active, only falls below its own band are counted, up to
            // but not including that band.
            const auto limited = BandOf(bitRateLimitation_->BitsPerSecond);
            if (band->first < limited->first) {
                AddEntries(band, limited, now);
            }
        }
        // No single threshold can have enough falls unless the whole queue does, so this spares
        // the scan.
        if (!active && downgradeEntries_.size() >= numberOfDowngrades_) {
            // Going from the top selects the highest band with enough falls, hence the mildest
            // cap. If 3 are needed and 100 has 5 while 200 has 3, the limit of 200 is used.
            for (auto candidate = bitRateThresholds_.rbegin(); candidate != bitRateThresholds_.rend(); ++candidate) {
                const auto count = entryCounts_.find(candidate->first);
                if ((count == entryCounts_.end() ? 0 : count->second) >= numberOfDowngrades_) {
                    bitRateLimitation_ = BitRateValue{now, candidate->second};
                    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kBitRateStrategyForSwitchingBitRateThresholdsLogInterval)
                        << "[" << *this << "] Setting bit rate limitation [" << bitRateLimitation_ << "] for next ["
                        << jumpWindow_ << "us"
                        << "] for ssrc [" << ssrc_ << "]";
                    break;
                }
            }
        }
    }
    // This runs on calls without a fall too, so the cap holds until it expires.
    if (bitRateLimitation_ && bitRateLimitation_->BitsPerSecond < *bitRate) {
        *source = BitRateSource::BitRateThresholdSwitching;
        *bitRate = bitRateLimitation_->BitsPerSecond;
    }
    // Stored after rises as well, so the next fall is measured from the latest band.
    lastBitRateThreshold_ = band->first;
    return true;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
