/*
 * Feeds one round-trip sample into the latest value, both extremes and the moving average.
 */
#include "BitRate/RoundTripTimeStatisticsManager.h"

#include "Common/System/Checks.h"

#include <functional>

namespace tavrin {
namespace protocol {
namespace bitrate {

void RoundTripTimeStatisticsManager::WarnNegative() {
    TAVRIN_DEBUG_ASSERT(false, "Mininum/maximum time must be equal or larger than zero");
}

void RoundTripTimeStatisticsManager::Update(int64_t sampleMicroseconds, const Average::TimePoint& time) {
    mostRecentRoundTripTime_ = sampleMicroseconds;
    // The first sample becomes both extremes. Later, with a minimum of 6400, a sample of 12800
    // moves it to 6300 + 200 = 6500, while a sample of 3200 replaces it at once.
    minimumRoundTripTime_ = CalculateMinMaxValue(sampleMicroseconds, minimumRoundTripTime_, std::less<double>());
    maximumRoundTripTime_ = CalculateMinMaxValue(sampleMicroseconds, maximumRoundTripTime_, std::greater<double>());
    averageRoundTripTime_->Add(static_cast<double>(sampleMicroseconds), time);
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
