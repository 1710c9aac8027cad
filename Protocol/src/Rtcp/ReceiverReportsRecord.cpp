/*
 * Reads single figures out of a record's optional receiver report and optional TMMBR, answering a
 * sentinel when the source is absent. The round trip getters share one lookup that yields null
 * unless both the report and its statistics are there, and the normalised deviation is built on
 * the plain one.
 */
#include "Protocol/Rtcp/IRtcpReceiverReportAndTmmbrManager.h"

#include <algorithm>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

// Floor for the divisor, 10 ms: a very steady round trip would otherwise divide by zero or blow
// tiny jitter up.
constexpr double kMinimumStandardDeviationMicroseconds = 10000.0;

// The pointer leads into the record itself, so it must not outlive the record or a change of its
// report.
const ReceiverReportRoundTripTimeStatistics* StatisticsOf(const ReceiverReportsRecord& record) {
    if (!record.receiverReport || !record.receiverReport->report.roundTripTimeStatistics) {
        return nullptr;
    }
    return &*record.receiverReport->report.roundTripTimeStatistics;
}

}  // namespace

uint64_t ReceiverReportsRecord::GetAvailableBandwidth() const {
    if (!receiverReport || !receiverReport->report.availableBandwidth) {
        return kNoBitRate;
    }
    return *receiverReport->report.availableBandwidth;
}

// -1 marks a missing measurement, since 0 could be a real value.
std::chrono::microseconds ReceiverReportsRecord::GetLastRoundTripTime() const {
    const auto* statistics = StatisticsOf(*this);
    return statistics != nullptr ? statistics->roundTripTime : std::chrono::microseconds(-1);
}

double ReceiverReportsRecord::GetAverageRoundTripTime() const {
    const auto* statistics = StatisticsOf(*this);
    return statistics != nullptr ? static_cast<double>(statistics->roundTripTimeAverage.count()) : -1.0;
}

// Positive when the last round trip was slower than average. Without statistics the answer is 0.0,
// which a caller can't tell from a round trip exactly on the average.
double ReceiverReportsRecord::GetDeviationOfLastRoundTripTimeFromAverageRoundTripTime() const {
    const auto* statistics = StatisticsOf(*this);
    if (statistics == nullptr) {
        return 0.0;
    }
    // In double: the difference of two peer-derived values must not overflow.
    return static_cast<double>(statistics->roundTripTime.count()) -
           static_cast<double>(statistics->roundTripTimeAverage.count());
}

// Last 150000, average 100000 and deviation 20000 give 50000 / 20000 = 2.5; with a deviation of
// 2000 the floor applies and the result is 50000 / 10000 = 5.0.
double ReceiverReportsRecord::GetStdDevOfLastRoundTripTimeFromAverageRoundTripTime() const {
    const auto* statistics = StatisticsOf(*this);
    if (statistics == nullptr) {
        return 0.0;
    }
    const double deviation = std::max(static_cast<double>(statistics->roundTripTimeStdDeviation.count()),
                                      kMinimumStandardDeviationMicroseconds);
    return GetDeviationOfLastRoundTripTimeFromAverageRoundTripTime() / deviation;
}

uint64_t ReceiverReportsRecord::GetTemporaryMaximumMediaBitRate() const {
    return tmmbr ? tmmbr->request.BitRateBitsPerSecond : kNoBitRate;
}

// With both parts present the older time counts, so one fresh part can't hide a stale one. With
// neither, the result is a default time point.
ReceiverReportsRecord::TimePoint ReceiverReportsRecord::GetLastUpdate() const {
    if (receiverReport && tmmbr) {
        return std::min(receiverReport->receiverReportTime, tmmbr->tmmbrTime);
    }
    if (receiverReport) {
        return receiverReport->receiverReportTime;
    }
    if (tmmbr) {
        return tmmbr->tmmbrTime;
    }
    return TimePoint();
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
