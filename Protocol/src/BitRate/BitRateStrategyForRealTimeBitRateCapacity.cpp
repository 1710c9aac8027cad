/*
 * Lowers a proposed bit rate according to how the latest round-trip time compares with recent good
 * ones. Each call counts itself, may add a sample to a ring, takes the highest sampled rate as the
 * capacity and picks at most one candidate rate from a ladder of round-trip conditions, which a
 * startup rule can replace. The candidate counts only if it is below the proposal. The ring, its
 * statistics, the call count and a latch for an exceeded target carry over between calls, so the
 * result depends on the order of events.
 */
#include "BitRate/BitRateStrategyForRealTimeBitRateCapacity.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace bitrate {

namespace {

constexpr std::chrono::seconds kLogInterval{2};
using Key = sdp::SdpXBitRateRealTimeBrCapacityType;
constexpr const char* kBitRateStrategyForRealTimeBitRateCapacityKeyTypeName =
    "tavrin::protocol::sdp::SdpXBitRateRealTimeBrCapacityType";

// Thresholds are configured in milliseconds but compared with round-trip times counted in
// microseconds, so 100 ms is stored as 100000.
int64_t Microseconds(std::chrono::milliseconds value) {
    return std::chrono::duration_cast<std::chrono::microseconds>(value).count();
}

}  // namespace

template <typename T>
T BitRateStrategyForRealTimeBitRateCapacity::GetValueFromConfig(const RealTimeBrCapacityParameters& configuration,
                                                                sdp::SdpXBitRateRealTimeBrCapacityType key) {
    const auto found = configuration.find(key);
    if (found == configuration.end()) {
        std::ostringstream text;
        text << "[";
        PrintParameterKey(text, key, kBitRateStrategyForRealTimeBitRateCapacityKeyTypeName);
        text << "] must be in configuration map [";
        PrintParameterTable(text, configuration, kBitRateStrategyForRealTimeBitRateCapacityKeyTypeName);
        TAVRIN_FAIL(text.str() << "]");
    }
    return std::get<T>(found->second);
}

// The template body lives in this source file, so other translation units can link only to the
// types instantiated here; a further value type needs its own line.
template unsigned long BitRateStrategyForRealTimeBitRateCapacity::GetValueFromConfig<unsigned long>(
    const RealTimeBrCapacityParameters&, sdp::SdpXBitRateRealTimeBrCapacityType);
template double BitRateStrategyForRealTimeBitRateCapacity::GetValueFromConfig<double>(
    const RealTimeBrCapacityParameters&, sdp::SdpXBitRateRealTimeBrCapacityType);
template std::chrono::milliseconds BitRateStrategyForRealTimeBitRateCapacity::GetValueFromConfig<
    std::chrono::milliseconds>(const RealTimeBrCapacityParameters&, sdp::SdpXBitRateRealTimeBrCapacityType);

BitRateStrategyForRealTimeBitRateCapacity::BitRateStrategyForRealTimeBitRateCapacity(
    uint32_t ssrc, const RealTimeBrCapacityParameters& configuration, const std::shared_ptr<logging::Logger>& logger)
    : ssrc_(ssrc),
      fastStartIncreaseMultiplier_(GetValueFromConfig<double>(configuration, Key::kFastStartIncreaseMultiplier)),
      increaseMultiplier_(GetValueFromConfig<double>(configuration, Key::kIncreaseMultiplier)),
      aboveHigherThresholdMultiplier_(GetValueFromConfig<double>(configuration, Key::kAboveHigherThresholdMultiplier)),
      aboveMiddleThresholdMultiplier_(GetValueFromConfig<double>(configuration, Key::kAboveMiddleThresholdMultiplier)),
      aboveLowerThresholdMultiplier_(GetValueFromConfig<double>(configuration, Key::kAboveLowerThresholdMultiplier)),
      initialSampleCountToIgnore_(GetValueFromConfig<unsigned long>(configuration, Key::kInitialSampleCountToIgnore)),
      startupSampleInterval_(GetValueFromConfig<unsigned long>(configuration, Key::kStartupSampleInterval)),
      excessiveStartupMultiplier_(GetValueFromConfig<double>(configuration, Key::kExcessiveStartupMultiplier)),
      logger_(logger),
      normalOperationRealTimeRtt_(
          Microseconds(GetValueFromConfig<std::chrono::milliseconds>(configuration, Key::kNormalOperationRealTimeRtt))),
      initialTargetRealTimeRtt_(
          Microseconds(GetValueFromConfig<std::chrono::milliseconds>(configuration, Key::kInitialTargetRealTimeRtt))),
      realTimeSamples_(kRealTimeSampleCapacity) {
    // The increase branches need factors above 1 to leave room over the last rate, and the
    // strongest cut needs one below 1 to be a cut at all.
    TAVRIN_DEBUG_ASSERT(fastStartIncreaseMultiplier_ > 1, "fastStartIncreaseMultiplier_ ["
                                                              << fastStartIncreaseMultiplier_
                                                              << "] needs to be greater than 1");
    TAVRIN_DEBUG_ASSERT(increaseMultiplier_ > 1,
                        "increaseMultiplier_ [" << increaseMultiplier_ << "] needs to be greater than 1");
    TAVRIN_DEBUG_ASSERT(aboveHigherThresholdMultiplier_ < 1, "aboveHigherThresholdMultiplier_ ["
                                                                 << aboveHigherThresholdMultiplier_
                                                                 << "] needs to be less than 1");
}

// Rebuilds the statistics from the whole ring with Welford's method, since a push into a full ring
// also drops the oldest sample. Round-trip times of 10000 and 20000 give a mean of 15000 and an m2
// of 50000000, hence a deviation of about 7071.
void BitRateStrategyForRealTimeBitRateCapacity::RecomputeStatistics() {
    Statistics statistics;
    for (const auto& sample : realTimeSamples_) {
        const auto value = static_cast<double>(sample.first);
        ++statistics.count;
        const double delta = value - statistics.mean;
        statistics.mean += delta / static_cast<double>(statistics.count);
        statistics.m2 += delta * (value - statistics.mean);
    }
    roundTripTimeStatistics_ = statistics;
}

bool BitRateStrategyForRealTimeBitRateCapacity::TryUpdateBitRate(const std::chrono::microseconds& /*now*/,
                                                                 uint32_t /*senderSsrc*/, const BitRateSummary& summary,
                                                                 const BitRateValue& current, BitRateSource* source,
                                                                 uint64_t* bitRate) {
    const uint64_t proposal = *bitRate;
    const uint64_t index = ++sampleCount_;
    const int64_t rtt = summary.MostRecentRoundTripTimes.minimum.count();
    const uint64_t lastBitRate = current.BitsPerSecond;
    // Only round-trip times within the target are sampled, so rates sent while it was exceeded
    // neither raise the capacity nor shift the mean.
    if (index - 1 > initialSampleCountToIgnore_ && rtt <= initialTargetRealTimeRtt_) {
        realTimeSamples_.push_back({rtt, lastBitRate});
        RecomputeStatistics();
    }
    // Sampling comes first, so learning goes on during an override while the override's rate stays
    // untouched.
    if (*source == BitRateSource::Override) {
        return true;
    }
    // Without samples no proposal can exceed this value. As the latch is set only inside the
    // ladder below, the ladder is first entered after at least one sample.
    uint64_t capacity = std::numeric_limits<uint64_t>::max();
    if (!realTimeSamples_.empty()) {
        capacity = 0;
        for (const auto& sample : realTimeSamples_) {
            capacity = std::max(capacity, sample.second);
        }
    }

    bool hasCandidate = false;
    double candidate = 0;
    BitRateSource candidateSource = BitRateSource::None;
    const auto e = static_cast<double>(capacity);
    const auto last = static_cast<double>(lastBitRate);
    const auto r = static_cast<double>(rtt);
    if (initialTargetExceeded_ || proposal > capacity) {
        // A tenth of the target is the least deviation used, so a single sample or nearly equal
        // ones do not turn slight jitter into a cut.
        const double floor = static_cast<double>(initialTargetRealTimeRtt_) / 10.0;
        const double sd = std::max(roundTripTimeStatistics_.StandardDeviation(), floor);
        const double mean = roundTripTimeStatistics_.mean;
        hasCandidate = true;
        if (rtt > initialTargetRealTimeRtt_) {
            // Nothing clears this latch, so from here on the ladder also runs for proposals at or
            // below the capacity.
            initialTargetExceeded_ = true;
            candidate = std::min(aboveHigherThresholdMultiplier_ * e, aboveHigherThresholdMultiplier_ * last);
            candidateSource = BitRateSource::ExcessiveRoundTripTime;
        } else if (rtt < normalOperationRealTimeRtt_ && mean < static_cast<double>(normalOperationRealTimeRtt_)) {
            // Taking the larger value lets a low last rate climb back to the capacity at once: a
            // last rate of 500000, a multiplier of 1.5 and a capacity of 800000 give 800000.
            candidate = std::max(fastStartIncreaseMultiplier_ * last, e);
            candidateSource = BitRateSource::BitRateRealTimeCapacity;
        } else if (r > mean + 3 * sd) {
            // The widest distance has to be tested first, because a value beyond three deviations
            // is also beyond one and two. With a mean of 50000 and a deviation of 30000 the steps
            // start above 140000, 110000 and 80000.
            candidate = std::min(aboveHigherThresholdMultiplier_ * e, aboveHigherThresholdMultiplier_ * last);
            candidateSource = BitRateSource::HighRoundTripTime;
        } else if (r > mean + 2 * sd) {
            candidate = aboveMiddleThresholdMultiplier_ * last;
            candidateSource = BitRateSource::ElevatedRoundTripTime;
        } else if (r > mean + sd) {
            candidate = aboveLowerThresholdMultiplier_ * last;
            candidateSource = BitRateSource::ElevatedRoundTripTime;
        } else if (proposal >= capacity || (r > mean && e * 0.5 <= static_cast<double>(proposal))) {
            // Growth is measured from the lower of capacity and last rate: a multiplier of 1.25
            // with 1000000 and 800000 gives 1000000.
            candidate = std::min(increaseMultiplier_ * e, increaseMultiplier_ * last);
            candidateSource = BitRateSource::BitRateRealTimeCapacity;
        } else {
            // Reached only with the latch set and the proposal below the capacity; the proposal
            // then passes unchanged.
            hasCandidate = false;
        }
    }
    // This rule needs no samples, so it can cut from the first call on, and it overwrites a
    // candidate chosen above. If the product is not below the proposal, the candidate equals the
    // proposal and the test below leaves rate and source alone.
    if (index <= startupSampleInterval_ && rtt > initialTargetRealTimeRtt_) {
        hasCandidate = true;
        candidate = std::min(excessiveStartupMultiplier_ * last, static_cast<double>(proposal));
        candidateSource = BitRateSource::ExcessiveRoundTripTime;
    }
    // A negative or NaN candidate (from a bad multiplier) never reaches the conversion.
    if (hasCandidate && candidate < static_cast<double>(proposal)) {
        *source = candidateSource;
        *bitRate = candidate > 0 ? static_cast<uint64_t>(candidate) : 0;
    }

    // Before the first sample the capacity is logged as the largest uint64_t divided by 1000.
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogInterval)
        << "EstimatedRTCapacity[" << capacity / 1000 << "kbps], MostRecentRTTAvg["
        << summary.MostRecentRoundTripTimes.average.count() / 1000 << "ms"
        << "], LastBR[" << lastBitRate / 1000 << "kbps], AverageHistoricalRTT["
        << static_cast<int64_t>(roundTripTimeStatistics_.mean) / 1000 << "ms"
        << "(" << static_cast<int64_t>(roundTripTimeStatistics_.StandardDeviation()) / 1000 << "ms"
        << ")] for ssrc [" << ssrc_ << "]";
    return true;
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
