#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/RateThrottleLoggingTracker.h"
#include "Common/Time/INtpTimeStampConverter.h"
#include "Protocol/Rtcp/ICnameSdesPacketGenerator.h"
#include "Protocol/Rtcp/IRtcpMessageGenerator.h"
#include "Protocol/Rtcp/ISenderReportGenerator.h"
#include "Protocol/Rtcp/ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Rtcp/Parsing/RtcpMessageBuilderFactory.h"

#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Builds the compound messages sent to one subscriber: for every sender report of the origin [SR,
// SDES CNAME, own TMMBN once a notification was given], and a BYE alone. Every compound carries the
// next SRTCP index of this generator. Used from the subscriber's RTCP thread only.
class RtcpMessageGenerator final : public IRtcpMessageGenerator {
public:
    RtcpMessageGenerator(
        const std::shared_ptr<ISenderReportGenerator>& senderReportGenerator,
        const std::shared_ptr<ICnameSdesPacketGenerator>& cnameSdesPacketGenerator,
        const std::shared_ptr<ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator>& tmmbnPacketGenerator,
        const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
        const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);

    // Without generators: builds goodbyes only.
    RtcpMessageGenerator(const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
                         const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                         const std::shared_ptr<logging::Logger>& logger);

    // False, *message untouched and no index used, when no SR or no CNAME packet could be made.
    // Throws when a generator is missing.
    bool TryGenerateSenderReportMessage(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
                                        std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) override;

    // False only for a BYE without any SSRC, which has no sender to send it.
    bool TryGenerateGoodbye(const std::shared_ptr<parsing::RtcpGoodbyePacket>& goodbye,
                            std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) override;

    void GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override;

private:
    std::shared_ptr<parsing::RtcpIndex> TakeNextIndex();

    const boost::optional<std::shared_ptr<ISenderReportGenerator>> senderReportGenerator_;
    const boost::optional<std::shared_ptr<ICnameSdesPacketGenerator>> cnameSdesPacketGenerator_;
    const boost::optional<std::shared_ptr<ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator>>
        tmmbnPacketGenerator_;
    const boost::optional<std::shared_ptr<time::INtpTimeStampConverter>> ntpTimeStampConverter_;
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilderFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    logging::RateThrottleLoggingTracker rateThrottle_;
    uint32_t indexCounter_ = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
