/*
 * Registers a cumulative series for one stream and reports to it how many resend requests were
 * refused for age. The constructor ties the series to the SSRC and keeps the registration; after
 * that, a refusal raises the count held here and, if the series accepts a point, publishes the
 * running total.
 */
#include "Rtp/PayloadLookbackCacheFilterStatistics.h"

#include "Common/Statistics/MetricKind.h"
#include "Common/Statistics/PointBuilder.h"
#include "Common/Statistics/TimeSeriesBuilder.h"
#include "Common/Statistics/TimeSeriesLookupKey.h"
#include "Common/Statistics/UnitType.h"
#include "Common/Statistics/ValueType.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace rtp {

const char* const PayloadLookbackCacheFilterStatistics::kNackCountForExpiredPacket = "NackCountForExpiredPacket";

PayloadLookbackCacheFilterStatistics::PayloadLookbackCacheFilterStatistics(
    const std::shared_ptr<const statistics::PointFactory>& pointFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/, const parsing::RtpSsrc& ssrc,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory)
    : pointFactory_(pointFactory) {
    if (!timeSeriesBuilderFactory) {
        return;
    }
    // The same text serves as the resource label and as part of the lookup key, so the two cannot
    // disagree about the stream.
    const std::string ssrcText = std::to_string(ssrc.GetValue());
    auto registration =
        timeSeriesBuilderFactory->CreateTimeSeriesBuilder()
            .WithMonitoredResourceLabel("ssrc", ssrcText)
            .WithMetricKind(statistics::MetricKind::CUMULATIVE)
            .WithValueType(statistics::ValueType::INT64)
            .WithUnitType(statistics::UnitType::count)
            .WithMetricType(kNackCountForExpiredPacket)
            .WithMonitoredResourceType("Stream")
            .BuildTimeSeriesAndAddToRegistry(statistics::TimeSeriesLookupKey(ssrcText, kNackCountForExpiredPacket),
                                             &nackCountForExpiredPacketSeries_);
    // The handle is kept in the member list because it would otherwise be destroyed when the
    // constructor ends.
    if (registration) {
        disposables_.AddDisposable(std::move(registration));
    }
}

void PayloadLookbackCacheFilterStatistics::AddNewNackCountForExpiredPacket() {
    // The count rises before the series is asked, so a refusal that gets no point is still in the
    // next total. If only the third of three calls can add a point, that point carries 3.
    ++nackCountForExpiredPacket_;
    if (nackCountForExpiredPacketSeries_ != nullptr && nackCountForExpiredPacketSeries_->CanAddPoint()) {
        nackCountForExpiredPacketSeries_->AddPoint(pointFactory_->CreatePointBuilder()
                                                       .WithMetricKind(statistics::MetricKind::CUMULATIVE)
                                                       .WithUnsignedIntegerStatsValue(nackCountForExpiredPacket_)
                                                       .BuildPoint());
    }
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
