#include "Rtcp/SenderReportGeneratingRtcpSource.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Math/SaturatingArithmetic.h"
#include "Common/System/Checks.h"
#include "Pipeline/Control/ControlPayloadInfo.h"

#include <chrono>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

constexpr std::chrono::seconds kLineInterval(2);

bool IsSenderReportRequest(const pipeline::Payload& payload) {
    return payload.GetMediaType() == pipeline::MediaType::kControl &&
           payload.GetMediaProtocol() == pipeline::MediaProtocol::kTavrin &&
           payload.GetPayloadInfo().GetMediaType() == pipeline::MediaType::kControl &&
           payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
               pipeline::control::ControlPayloadType::kRequestSenderReport;
}

}  // namespace

SenderReportGeneratingRtcpSource::SenderReportGeneratingRtcpSource(
    const std::shared_ptr<ISenderReportGenerator>& senderReportGenerator,
    const std::shared_ptr<ICnameSdesPacketGenerator>& cnameSdesPacketGenerator,
    const std::shared_ptr<RtcpMessageToPipelinePayloadConverter>& converter,
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<logging::Logger>& logger)
    : senderReportGenerator_(senderReportGenerator),
      cnameSdesPacketGenerator_(cnameSdesPacketGenerator),
      converter_(converter),
      messageBuilderFactory_(messageBuilderFactory),
      timeProvider_(timeProvider),
      logger_(logger) {}

void SenderReportGeneratingRtcpSource::ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) {
    if (IsSenderReportRequest(*payload)) {
        generateSenderReportOnNextRtpPayload_ = true;
        return;
    }
    if (payload->GetMediaType() == pipeline::MediaType::kRtp && generateSenderReportOnNextRtpPayload_ &&
        TryProduceSenderReport(payload, sink)) {
        generateSenderReportOnNextRtpPayload_ = false;
    }
    sink(payload);
}

bool SenderReportGeneratingRtcpSource::TryProduceSenderReport(Flow payload,
                                                              const pipeline::MediaSinkHandler2<Flow>& sink) const {
    // The payload's steady-clock media time on the wall clock: both clocks read now.
    const int64_t wallClockOffset = timeProvider_->GetSystemClockTimePoint().time_since_epoch().count() -
                                    timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    const environment::ITimeProvider::SteadyClockTimePoint wallClockTime(
        std::chrono::microseconds(math::SaturatingAdd(payload->GetTimeStamp().count(), wallClockOffset)));
    std::shared_ptr<parsing::RtcpSenderReportPacket> senderReport;
    if (!senderReportGenerator_->TryGenerateSenderReport(wallClockTime, payload->GetRtpTimeStamp(), &senderReport)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLineInterval)
            << "Unable to generate sender report with [" << *senderReportGenerator_ << "] and payload ["
            << logging::LoggingVerbosityHelper::Verbose << *payload << logging::LoggingVerbosityHelper::Brief << "]";
        return false;
    }
    std::shared_ptr<parsing::RtcpSourceDescriptionPacket> sdes;
    if (!cnameSdesPacketGenerator_->TryGenerateCnameSdesPacket(
            rtp::parsing::RtpSsrc(senderReport->GetSenderSsrc().ssrcIdentifier), &sdes)) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLineInterval) << "Unable to generate cname sdes packet";
        return false;
    }
    auto builder = messageBuilderFactory_->CreateRtcpDecryptedCompoundMessageBuilder();
    builder.WithSenderSsrc(senderReport->GetSenderSsrc()).AddPacket(senderReport).AddPacket(sdes);
    const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message = builder.Build();
    std::shared_ptr<pipeline::Payload> rtcp;
    if (!converter_->TryConvertToPayload(message, pipeline::MediaType::kRtcp, &rtcp)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to convert rtcp message [" << *message << "] into payload");
        return false;
    }
    sink(rtcp);
    return true;
}

void SenderReportGeneratingRtcpSource::Print(std::ostream* stream) const {
    *stream << "SenderReportGeneratingRtcpSource[generateSenderReportOnNextRtpPayload="
            << generateSenderReportOnNextRtpPayload_ << "]";
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
