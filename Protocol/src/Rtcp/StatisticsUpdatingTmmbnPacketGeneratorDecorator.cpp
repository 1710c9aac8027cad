/*
 * Wraps a TMMBN packet generator and turns the notifications passing through into statistics
 * points. The constructor opens three time series for one media SSRC and keeps their
 * registrations. Each notification goes to the wrapped generator first; only then is its SSRC
 * compared and up to three points added, each series being checked on its own. Packet generation
 * is plain forwarding, so the statistics never change what is sent.
 */
#include "Rtcp/StatisticsUpdatingTmmbnPacketGeneratorDecorator.h"

#include "Common/Logging/LogStatement.h"
#include "Rtcp/RtcpStatisticsUpdaterFactory.h"

#include <chrono>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

constexpr std::chrono::seconds kWarningInterval{10};

// Lets a log statement stream a series that may be null. It holds a reference to the pointer, not
// a share of the series, so it must be used within the statement that creates it.
struct SeriesText {
    const std::shared_ptr<statistics::ITimeSeries>& series;

    friend std::ostream& operator<<(std::ostream& stream, const SeriesText& text) {
        if (!text.series) {
            return stream << "N/A";
        }
        text.series->Print(&stream);
        return stream;
    }
};

// A missing series and one that takes no more points are treated alike: the caller logs a warning
// instead of adding a point.
bool CanAddPoint(const std::shared_ptr<statistics::ITimeSeries>& series) {
    return series != nullptr && series->CanAddPoint();
}

}  // namespace

StatisticsUpdatingTmmbnPacketGeneratorDecorator::StatisticsUpdatingTmmbnPacketGeneratorDecorator(
    std::shared_ptr<ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator> generator,
    const rtp::parsing::RtpSsrc& mediaSsrc, rtp::StatisticsType type,
    std::shared_ptr<const statistics::PointFactory> pointFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builders,
    std::shared_ptr<logging::Logger> logger)
    : generator_(std::move(generator)),
      mediaSsrc_(mediaSsrc),
      pointFactory_(std::move(pointFactory)),
      logger_(std::move(logger)) {
    // Each call receives the address of a series member to fill and returns the registration that
    // is kept beside it. The registrations are declared after the series in the class, so they are
    // destroyed first, while the series pointers are still held.
    targetBitRateRegistration_ = RtcpStatisticsUpdaterFactory::CreateTimeSeries(
        builders, RtcpStatisticsSeriesNameType::TargetBitRate, type, statistics::UnitType::bitsPerSecond,
        statistics::ValueType::INT64, mediaSsrc_, &targetBitRateSeries_);
    limitationReasonRegistration_ = RtcpStatisticsUpdaterFactory::CreateTimeSeries(
        builders, RtcpStatisticsSeriesNameType::TargetBitRateLimitationReason, type, statistics::UnitType::enumeration,
        statistics::ValueType::STRING, mediaSsrc_, &limitationReasonSeries_);
    limitationSourceRegistration_ = RtcpStatisticsUpdaterFactory::CreateTimeSeries(
        builders, RtcpStatisticsSeriesNameType::TargetBitRateLimitationSource, type, statistics::UnitType::enumeration,
        statistics::ValueType::STRING, mediaSsrc_, &limitationSourceSeries_);
}

const char* StatisticsUpdatingTmmbnPacketGeneratorDecorator::ReasonText(
    parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason reason) {
    // The position in the table is the numeric value of the reason, so the order must follow the
    // enumeration: 0 gives "None" and 4 gives "NetworkLimited".
    static const char* const kTexts[] = {"None", "UploadLimited", "DownloadLimited", "PublisherLimited",
                                         "NetworkLimited"};
    // The unsigned conversion turns a negative value into a very large index, so the single
    // upper-bound check below covers both ends.
    const auto index = static_cast<uint32_t>(reason);
    return index < sizeof(kTexts) / sizeof(kTexts[0]) ? kTexts[index] : "Unknown";
}

const char* StatisticsUpdatingTmmbnPacketGeneratorDecorator::SourceText(bitrate::BitRateSource source) {
    // Indexed by the numeric value of the source. The two "Unknown" entries hold places 4 and 5,
    // so that value 6 still finds "AboveAverageRoundTripTime"; removing them would shift every
    // later text.
    static const char* const kTexts[] = {"None",
                                         "Tmmbr",
                                         "AvailableBandwidth",
                                         "ExcessiveRoundTripTime",
                                         "Unknown",
                                         "Unknown",
                                         "AboveAverageRoundTripTime",
                                         "BitRateIncreaseLimit",
                                         "MaximumBitRateLimit",
                                         "HighRoundTripTime",
                                         "ElevatedRoundTripTime",
                                         "BitRateRealTimeCapacity",
                                         "Override",
                                         "BitRateThresholdSwitching"};
    const auto index = static_cast<uint32_t>(source);
    // The table has 14 entries, so 13 gives "BitRateThresholdSwitching" and 14 or more falls back
    // to "Unknown".
    return index < sizeof(kTexts) / sizeof(kTexts[0]) ? kTexts[index] : "Unknown";
}

void StatisticsUpdatingTmmbnPacketGeneratorDecorator::OnTemporaryMaximumMediaStreamBitRateNotification(
    const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    // Forwarding comes before the SSRC check and the early returns below, so the wrapped generator
    // sees every notification, including those that yield no statistics.
    generator_->OnTemporaryMaximumMediaStreamBitRateNotification(notification);
    if (notification.MediaSsrc != mediaSsrc_.GetValue()) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kWarningInterval)
            << "Received a Tavrin TMMBN [" << notification << "], expected to find SSRC [" << mediaSsrc_.GetValue()
            << "]. Will not report stats.";
        return;
    }
    // The three series are handled independently: if this one cannot take a point, the reason and
    // source are still recorded.
    if (CanAddPoint(targetBitRateSeries_)) {
        targetBitRateSeries_->AddPoint(pointFactory_->CreatePointBuilder()
                                           .WithMetricKind(statistics::MetricKind::GAUGE)
                                           .WithUnsignedIntegerStatsValue(notification.BitRateBitsPerSecond)
                                           .BuildPoint());
    } else {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kWarningInterval)
            << "Unable to add target bitrate statistic for Tavrin TMMBN [" << notification << "] to time series ["
            << SeriesText{targetBitRateSeries_} << "]";
    }
    if (CanAddPoint(limitationReasonSeries_)) {
        limitationReasonSeries_->AddPoint(pointFactory_->CreatePointBuilder()
                                              .WithMetricKind(statistics::MetricKind::GAUGE)
                                              .WithStringStatsValue(ReasonText(notification.Reason))
                                              .BuildPoint());
    } else {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kWarningInterval)
            << "Unable to add target bitrate limitation reason statistic for Tavrin TMMBN [" << notification
            << "] to time series [" << SeriesText{limitationReasonSeries_} << "]";
    }
    // The source is optional. Without one the reason and bit rate stay recorded, no source point
    // is added and no warning is logged.
    if (!notification.BitRateSource) {
        return;
    }
    // The source is dereferenced below only because the check above has already ruled out an empty
    // one.
    if (CanAddPoint(limitationSourceSeries_)) {
        limitationSourceSeries_->AddPoint(pointFactory_->CreatePointBuilder()
                                              .WithMetricKind(statistics::MetricKind::GAUGE)
                                              .WithStringStatsValue(SourceText(*notification.BitRateSource))
                                              .BuildPoint());
    } else {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kWarningInterval)
            << "Unable to add target bitrate limitation source statistic for Tavrin TMMBN [" << notification
            << "] to time series [" << SeriesText{limitationSourceSeries_} << "]";
    }
}

bool StatisticsUpdatingTmmbnPacketGeneratorDecorator::TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(
    const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
    std::shared_ptr<parsing::IRtcpTransportLayerFeedbackPacket>* packet) {
    return generator_->TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(senderReport, packet);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
