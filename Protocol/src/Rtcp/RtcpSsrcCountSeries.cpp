/*
 * Keeps, for each SSRC, one time series per configured name and a single running count. A caller
 * first asks for the SSRC's series, which creates and registers them on first use, then counts a
 * packet on one of them. Two maps keyed by the SSRC value hold the series and the counts, and
 * entries are added but not removed. The registrations are held in a list for the life of the
 * object.
 */
#include "Rtcp/RtcpSsrcCountSeries.h"

#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

const char* TypeText(rtp::StatisticsType type) {
    switch (type) {
        case rtp::StatisticsType::Incoming:
            return "Incoming";
        case rtp::StatisticsType::Outgoing:
            return "Outgoing";
    }
    // Reached for a value outside the two enumerators, which a cast could produce.
    return "Unknown";
}

}  // namespace

RtcpSsrcCountSeries::RtcpSsrcCountSeries(rtp::StatisticsType type, std::vector<std::string> names,
                                         std::shared_ptr<const statistics::PointFactory> pointFactory,
                                         std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builderFactory)
    : type_(type),
      names_(std::move(names)),
      pointFactory_(std::move(pointFactory)),
      builderFactory_(std::move(builderFactory)) {
    series_.max_load_factor(1.0f);
    counts_.max_load_factor(1.0f);
}

const std::vector<std::shared_ptr<statistics::ITimeSeries>>* RtcpSsrcCountSeries::GetOrCreate(
    const rtp::parsing::RtpSsrc& ssrc) {
    const auto found = series_.find(ssrc.GetValue());
    if (found != series_.end()) {
        return &found->second;
    }
    // Tested after the lookup, so SSRCs already known keep working when the map is full: with 64
    // entries, the 65th SSRC gets null. Nothing has been inserted yet, so a refused SSRC leaves no
    // entry in either map.
    if (series_.size() >= kMaximumSsrcs) {
        TAVRIN_DEBUG_ASSERT(false, "RTCP statistics are kept for at most [" << kMaximumSsrcs << "] SSRCs; ["
                                                                            << ssrc.GetValue() << "] is not counted");
        return nullptr;
    }
    counts_.emplace(ssrc.GetValue(), 0);
    const std::string ssrcText = std::to_string(ssrc.GetValue());
    std::vector<std::shared_ptr<statistics::ITimeSeries>> made;
    // Follows the order of the names, so callers can address a series by the position of its name.
    for (const std::string& name : names_) {
        const statistics::TimeSeriesLookupKey key(
            statistics::TimeSeriesLookupKey::AppendFragments(TypeText(type_), ssrcText), name);
        std::shared_ptr<statistics::ITimeSeries> series;
        auto registration = builderFactory_->CreateTimeSeriesBuilder()
                                .WithMonitoredResourceLabel("ssrc", ssrcText)
                                .WithMetricKind(statistics::MetricKind::CUMULATIVE)
                                .WithUnitType(statistics::UnitType::count)
                                .WithMetricType(name)
                                .WithMonitoredResourceType("Stream")
                                .WithValueType(statistics::ValueType::INT64)
                                .BuildTimeSeriesAndAddToRegistry(key, &series);
        if (registration) {
            registrations_.AddDisposable(std::move(registration));
        }
        made.push_back(std::move(series));
    }
    // The pointer stays valid when other SSRCs are added, because a rehash of an unordered_map
    // does not move its elements.
    return &series_.emplace(ssrc.GetValue(), std::move(made)).first->second;
}

void RtcpSsrcCountSeries::Count(const rtp::parsing::RtpSsrc& ssrc, statistics::ITimeSeries& series) {
    // The count goes up even when the series takes no point, so the next point catches up: if 6 is
    // skipped, 7 follows 5. It is one count per SSRC, shared by its series. Call this after
    // GetOrCreate accepted the SSRC, since the subscript would otherwise insert an entry past the
    // limit.
    const uint64_t count = ++counts_[ssrc.GetValue()];
    AddPoint(series, statistics::MetricKind::CUMULATIVE, count);
}

void RtcpSsrcCountSeries::AddPoint(statistics::ITimeSeries& series, statistics::MetricKind kind, uint64_t value) const {
    if (!series.CanAddPoint()) {
        return;
    }
    series.AddPoint(
        pointFactory_->CreatePointBuilder().WithMetricKind(kind).WithUnsignedIntegerStatsValue(value).BuildPoint());
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
