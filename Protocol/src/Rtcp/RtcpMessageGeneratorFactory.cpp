/*
 * Chooses the parts of a message generator from what the two media sections and the caller offer.
 * Both creation methods for generators end in Create, where a missing local cname gives a
 * goodbye-only generator and the presence of statistics decides how sender reports are made. The
 * remote section decides about bit-rate notifications, which may be wrapped so that they also
 * reach a time series. The factory's fields are only read, and each call returns a new generator.
 */
#include "Rtcp/RtcpMessageGeneratorFactory.h"

#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Rtcp/CnameSdesPacketGenerator.h"
#include "Rtcp/SenderReportGeneratorFromSenderReport.h"
#include "Rtcp/SenderReportGeneratorFromSenderReportAndStatistics.h"
#include "Rtcp/StatisticsUpdatingTmmbnPacketGeneratorDecorator.h"
#include "Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator.h"

#include <stdexcept>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {

std::shared_ptr<const IRtcpMessageGeneratorFactory> IRtcpMessageGeneratorFactory::Create(const Services& services) {
    // Checked here because the constructor below stores its arguments without testing them.
    if (!services.bufferFactory || !services.timeProvider || !services.logger) {
        throw std::invalid_argument("IRtcpMessageGeneratorFactory needs every service");
    }
    // Copied sender reports carry no statistics of their own: no point factory.
    return std::make_shared<RtcpMessageGeneratorFactory>(
        std::make_shared<parsing::RtcpMessageBuilderFactory>(services.bufferFactory), services.bufferFactory,
        services.timeProvider, nullptr, services.logger);
}

RtcpMessageGeneratorFactory::RtcpMessageGeneratorFactory(
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
    const std::shared_ptr<memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const statistics::PointFactory>& pointFactory, const std::shared_ptr<logging::Logger>& logger)
    : messageBuilderFactory_(messageBuilderFactory),
      bufferFactory_(bufferFactory),
      timeProvider_(timeProvider),
      pointFactory_(pointFactory),
      logger_(logger) {}

std::shared_ptr<IRtcpMessageGenerator> RtcpMessageGeneratorFactory::CreateRtcpMessageGenerator(
    const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<logging::Logger>& logger) const {
    return Create(localMedia, remoteMedia, nullptr, nullptr, logger);
}

std::shared_ptr<RtcpMessageGenerator> RtcpMessageGeneratorFactory::CreateRtcpMessageGenerator(
    const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<rtp::RtpStatistics>& statistics, const rtp::parsing::RtpSsrc& ssrc,
    const rtp::StatisticsType& type, const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& builders,
    const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
    const std::shared_ptr<logging::Logger>& logger) const {
    // Lives on this stack frame; Create passes on the members it needs and does not keep the
    // pointer.
    const StatisticsOfStream stream{statistics, ssrc, type, builders};
    return Create(localMedia, remoteMedia, &stream, ntpTimeStampConverter, logger);
}

std::shared_ptr<RtcpMessageGenerator> RtcpMessageGeneratorFactory::Create(
    const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
    const StatisticsOfStream* statistics, const std::shared_ptr<time::INtpTimeStampConverter>& converter,
    const std::shared_ptr<logging::Logger>& logger) const {
    // Only the presence of the cname matters here: the text is not used again, and the SDES
    // generator gets the whole local section.
    std::string cname;
    if (!sdp::SdpAccessHelper::TryGetSsrcAttribute(localMedia, sdp::SdpSsrcAttributeValueType::kCname, &cname)) {
        // The converter and the statistics are left out too, as this generator throws on sender
        // reports.
        return std::make_shared<RtcpMessageGenerator>(messageBuilderFactory_, timeProvider_, logger);
    }
    std::shared_ptr<ISenderReportGenerator> senderReports;
    if (statistics) {
        senderReports = std::make_shared<SenderReportGeneratorFromSenderReportAndStatistics>(statistics->statistics);
    } else {
        senderReports = std::make_shared<SenderReportGeneratorFromSenderReport>();
    }
    // The flag tells the generator whether the remote side can receive these notifications; the
    // generator is made either way.
    std::shared_ptr<ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator> notifications =
        std::make_shared<TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator>(
            sdp::SdpAccessHelper::CanReceiveTavrinTmmbn(remoteMedia));
    // All three are needed. A factory made through the interface's Create has no point factory, so
    // it never adds the decorator, whichever method is called.
    if (statistics && statistics->builders && pointFactory_) {
        // The plain generator is wrapped, and the same variable then holds the decorator. Its
        // logger combines the factory's name with the caller's key.
        notifications = std::make_shared<StatisticsUpdatingTmmbnPacketGeneratorDecorator>(
            notifications, statistics->ssrc, statistics->type, pointFactory_, statistics->builders,
            std::make_shared<logging::Logger>(logger_->GetName(), logger->GetKey(), logger->IgnoresKeyReduction()));
    }
    // The message builder factory and time provider are shared between generators, while the
    // packet generators and the index counter belong to this one alone.
    return std::make_shared<RtcpMessageGenerator>(
        senderReports, std::make_shared<CnameSdesPacketGenerator>(localMedia, bufferFactory_), notifications, converter,
        messageBuilderFactory_, timeProvider_, logger);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
