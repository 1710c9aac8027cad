/*
 * Turns an origin's sender report or goodbye into a compound RTCP message for one subscriber. For
 * a report, the generators supply the SR, the matching SDES and perhaps a TMMBN, a builder joins
 * them in that order, and the index is taken once nothing can be refused any more. Goodbyes skip
 * the generators and need only the builder factory. Both paths draw from one counter without a
 * lock, so calls must not overlap.
 */
#include "Rtcp/RtcpMessageGenerator.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacketBuilder.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

constexpr int64_t kThrottlePeriodSeconds = 1;
constexpr int kThrottleRange = 2;
constexpr int64_t kThrottleLeastIntervalSeconds = 2;
constexpr int64_t kThrottleMostIntervalSeconds = 10;

// Keeps the caller's key and key-reduction setting and changes only the name.
std::shared_ptr<logging::Logger> MakeTopicLogger(const std::shared_ptr<logging::Logger>& logger) {
    return std::make_shared<logging::Logger>("SR", logger->GetKey(), logger->IgnoresKeyReduction());
}

}  // namespace

// Each optional is engaged here even when its pointer is null, so the later checks tell which
// constructor ran, not whether a pointer is set. The generators therefore have to be non-null,
// while the converter may be null and is tested twice before use.
RtcpMessageGenerator::RtcpMessageGenerator(
    const std::shared_ptr<ISenderReportGenerator>& senderReportGenerator,
    const std::shared_ptr<ICnameSdesPacketGenerator>& cnameSdesPacketGenerator,
    const std::shared_ptr<ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator>& tmmbnPacketGenerator,
    const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger)
    : senderReportGenerator_(senderReportGenerator),
      cnameSdesPacketGenerator_(cnameSdesPacketGenerator),
      tmmbnPacketGenerator_(tmmbnPacketGenerator),
      ntpTimeStampConverter_(ntpTimeStampConverter),
      messageBuilderFactory_(messageBuilderFactory),
      timeProvider_(timeProvider),
      logger_(MakeTopicLogger(logger)),
      rateThrottle_(timeProvider, kThrottlePeriodSeconds, kThrottleRange, kThrottleLeastIntervalSeconds,
                    kThrottleMostIntervalSeconds) {}

// The four optionals stay empty, which is what makes a sender report call fail its checks.
RtcpMessageGenerator::RtcpMessageGenerator(
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger)
    : messageBuilderFactory_(messageBuilderFactory),
      timeProvider_(timeProvider),
      logger_(MakeTopicLogger(logger)),
      rateThrottle_(timeProvider, kThrottlePeriodSeconds, kThrottleRange, kThrottleLeastIntervalSeconds,
                    kThrottleMostIntervalSeconds) {}

bool RtcpMessageGenerator::TryGenerateSenderReportMessage(
    const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport,
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) {
    TAVRIN_CHECK(senderReportGenerator_.has_value(), "senderReportGenerator needs to exist");
    TAVRIN_CHECK(cnameSdesPacketGenerator_.has_value(), "cnameSdesPacketGenerator needs to exist");
    TAVRIN_CHECK(tmmbnPacketGenerator_.has_value(), "tmmbnPacketGenerator needs to exist");

    // Recorded before anything is built, so the subscriber's echo of this report can be placed in
    // local time even when no compound goes out.
    if (ntpTimeStampConverter_ && *ntpTimeStampConverter_) {
        (*ntpTimeStampConverter_)
            ->AddNtpTimeStamp(senderReport->GetSenderInfo().ntpTimestamp, timeProvider_->GetSteadyClockTimePoint());
    }

    std::shared_ptr<parsing::RtcpSenderReportPacket> sr;
    if (!(*senderReportGenerator_)->TryGenerateSenderReport(senderReport, &sr)) {
        return false;
    }
    // Taken from the generated report and not from the incoming one, so the SDES names the same
    // SSRC as the SR it travels with.
    const uint32_t ssrc = sr->GetSenderSsrc().ssrcIdentifier;
    std::shared_ptr<parsing::RtcpSourceDescriptionPacket> sdes;
    if (!(*cnameSdesPacketGenerator_)->TryGenerateCnameSdesPacket(rtp::parsing::RtpSsrc(ssrc), &sdes)) {
        return false;
    }

    auto builder = messageBuilderFactory_->CreateRtcpDecryptedCompoundMessageBuilder();
    builder.WithSenderSsrc(sr->GetSenderSsrc()).AddPacket(sr).AddPacket(sdes);
    // A refusal here only leaves the TMMBN out; the SR and SDES still go.
    std::shared_ptr<parsing::IRtcpTransportLayerFeedbackPacket> tmmbn;
    if ((*tmmbnPacketGenerator_)->TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(sr, &tmmbn)) {
        builder.AddPacket(tmmbn);
    }
    // Taken after the last return of false, so a refused report leaves no gap in the sequence.
    builder.WithIndex(TakeNextIndex());
    auto built = builder.Build();

    // The prefilter is asked first, so the throttle is not consulted while Debug is off. ShouldLog
    // fills the rate that the line dereferences.
    boost::optional<double> rate;
    if (logger_->PassesPrefilter(logging::LogLevel::Debug) && rateThrottle_.ShouldLog(&rate)) {
        const parsing::SenderInfo& info = sr->GetSenderInfo();
        // LastSR is the middle 32 bits of the NTP time stamp, the form in which receiver reports
        // echo it: 0x1122334455667788 gives 0x33445566.
        TAVRIN_LOG(logger_, Debug) << "> SR SenderSSRC[" << ssrc << "] "
                                   << "LastSR[" << static_cast<uint32_t>(info.ntpTimestamp >> 16) << "] "
                                   << "PacketCount[" << info.sendersPacketCount << "] "
                                   << "OctetCount[" << info.sendersOctetCount << "]"
                                   << " -- rate throttle at [" << *rate << "] logs per second over the last ["
                                   << kThrottlePeriodSeconds << "s"
                                   << "]";
    }

    *message = std::move(built);
    return true;
}

bool RtcpMessageGenerator::TryGenerateGoodbye(const std::shared_ptr<parsing::RtcpGoodbyePacket>& goodbye,
                                              std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>* message) {
    const std::vector<rtp::parsing::RtpSsrc> ssrcs = goodbye->GetMediaSsrcs();
    // Where debug asserts are off, a BYE with several SSRCs still goes out: it lists them all and
    // the first one becomes the sender.
    TAVRIN_DEBUG_ASSERT(ssrcs.size() == 1,
                        "Expected there to be exactly one media ssrc, but found [" << ssrcs.size() << "]");
    if (ssrcs.empty()) {
        // No sender to send it from; no index is used.
        return false;
    }
    const auto bye = parsing::RtcpGoodbyePacketBuilder().WithSsrcs(ssrcs).WithReason(goodbye->GetReason()).Build();
    auto builder = messageBuilderFactory_->CreateRtcpDecryptedCompoundMessageBuilder();
    builder.WithSenderSsrc(parsing::RtcpSenderSsrc{ssrcs.front().GetValue()}).AddPacket(bye).WithIndex(TakeNextIndex());
    *message = builder.Build();
    return true;
}

void RtcpMessageGenerator::GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(
    const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    // Nothing is sent from here: the generator is only told, and it is next asked for a packet
    // when a sender report is built.
    TAVRIN_CHECK(tmmbnPacketGenerator_.has_value(), "tmmbnPacketGenerator needs to exist");
    (*tmmbnPacketGenerator_)->OnTemporaryMaximumMediaStreamBitRateNotification(notification);
}

// SR compounds and goodbyes share the counter, because SRTCP must not use an index twice under one
// key: two reports and then a BYE get 0, 1 and 2. The mask keeps the word within kMaximumIndex
// while the unsigned counter runs on. Each call returns a new object, so later calls do not change
// an index already handed out.
std::shared_ptr<parsing::RtcpIndex> RtcpMessageGenerator::TakeNextIndex() {
    auto index = std::make_shared<parsing::RtcpIndex>();
    index->word = indexCounter_ & parsing::RtcpIndex::kMaximumIndex;
    ++indexCounter_;
    return index;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
