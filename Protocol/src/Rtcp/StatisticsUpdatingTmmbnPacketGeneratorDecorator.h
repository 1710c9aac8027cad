#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Protocol/Rtcp/ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/StatisticsType.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Forwards everything to the wrapped generator and records, for each notification of its media
// SSRC, the target bit rate, the limitation reason and (when given) the limitation source as points
// of the SSRC's "TargetBitRate", "TargetBitRateLimitationReason" and "TargetBitRateLimitationSource"
// series, which live as long as the decorator. Warnings go through the logger's own throttle.
class StatisticsUpdatingTmmbnPacketGeneratorDecorator final
    : public ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator {
public:
    StatisticsUpdatingTmmbnPacketGeneratorDecorator(
        std::shared_ptr<ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator> generator,
        const rtp::parsing::RtpSsrc& mediaSsrc, rtp::StatisticsType type,
        std::shared_ptr<const statistics::PointFactory> pointFactory,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builders,
        std::shared_ptr<logging::Logger> logger);

    void OnTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;
    bool TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(
        const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
        std::shared_ptr<parsing::IRtcpTransportLayerFeedbackPacket>* packet) override;

    // The recorded texts; "Unknown" for values without one.
    static const char* ReasonText(parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason reason);
    static const char* SourceText(bitrate::BitRateSource source);

private:
    const std::shared_ptr<ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator> generator_;
    const rtp::parsing::RtpSsrc mediaSsrc_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<statistics::ITimeSeries> targetBitRateSeries_;
    std::shared_ptr<statistics::ITimeSeries> limitationReasonSeries_;
    std::shared_ptr<statistics::ITimeSeries> limitationSourceSeries_;
    std::unique_ptr<disposable::IDisposable> targetBitRateRegistration_;
    std::unique_ptr<disposable::IDisposable> limitationReasonRegistration_;
    std::unique_ptr<disposable::IDisposable> limitationSourceRegistration_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
