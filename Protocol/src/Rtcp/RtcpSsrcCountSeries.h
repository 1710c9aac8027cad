#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/StatisticsType.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The cumulative count series of RTCP packets per SSRC: "<Incoming|Outgoing>/<ssrc>" namespaces,
// metric the series name, resource "Stream", label "ssrc", INT64 "count". The SSRCs come from the
// network, so series are made for at most kMaximumSsrcs of them; packets naming others are counted
// nowhere (reported, throttled). Series live as long as this object. Not thread-safe.
class RtcpSsrcCountSeries {
public:
    static constexpr size_t kMaximumSsrcs = 64;

    RtcpSsrcCountSeries(rtp::StatisticsType type, std::vector<std::string> names,
                        std::shared_ptr<const statistics::PointFactory> pointFactory,
                        std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builderFactory);

    // The SSRC's series (one per name, in order), made at its first packet; null when the SSRC is
    // one too many.
    const std::vector<std::shared_ptr<statistics::ITimeSeries>>* GetOrCreate(const rtp::parsing::RtpSsrc& ssrc);
    // Increments the SSRC's count and adds it to the series when it takes a point.
    void Count(const rtp::parsing::RtpSsrc& ssrc, statistics::ITimeSeries& series);
    void AddPoint(statistics::ITimeSeries& series, statistics::MetricKind kind, uint64_t value) const;

    rtp::StatisticsType GetStatisticsType() const { return type_; }

private:
    const rtp::StatisticsType type_;
    const std::vector<std::string> names_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builderFactory_;
    disposable::DisposableList registrations_;
    std::unordered_map<uint32_t, std::vector<std::shared_ptr<statistics::ITimeSeries>>> series_;
    std::unordered_map<uint32_t, uint64_t> counts_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
