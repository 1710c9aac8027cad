#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Protocol/Rtcp/ICnameSdesPacketGenerator.h"
#include "Protocol/Rtcp/ISenderReportGenerator.h"
#include "Rtcp/Parsing/RtcpMessageBuilderFactory.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Consumes each RequestSenderReport control payload and, at the next RTP payload, puts an RTCP
// payload of [SR, SDES CNAME] in front of it. The SR's NTP time is the wall-clock time (RFC 3550
// section 6.4.1) of that payload's steady-clock media time, its RTP time stamp the payload's. A
// report that cannot be made is tried again at the following RTP payload.
class SenderReportGeneratingRtcpSource final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;

    SenderReportGeneratingRtcpSource(
        const std::shared_ptr<ISenderReportGenerator>& senderReportGenerator,
        const std::shared_ptr<ICnameSdesPacketGenerator>& cnameSdesPacketGenerator,
        const std::shared_ptr<RtcpMessageToPipelinePayloadConverter>& converter,
        const std::shared_ptr<const parsing::RtcpMessageBuilderFactory>& messageBuilderFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<logging::Logger>& logger);

    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;
    bool TryProduceSenderReport(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) const;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<ISenderReportGenerator> senderReportGenerator_;
    const std::shared_ptr<ICnameSdesPacketGenerator> cnameSdesPacketGenerator_;
    const std::shared_ptr<RtcpMessageToPipelinePayloadConverter> converter_;
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilderFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    bool generateSenderReportOnNextRtpPayload_ = false;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
