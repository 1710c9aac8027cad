#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/System/IPrintable.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadContainer.h"
#include "Protocol/Rtp/IRtpMessageDestination.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <memory>
#include <ostream>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtp {

// The entry of the send side: every RTP payload of one stream subscription goes into the send pipeline
// of its SSRC, and every resend request of the subscription into that pipeline as a RequestPacket
// control payload. The subscription is held only through the two registrations.
class StreamSubscriptionToRtpPipelinesAdapter
    : public system::IPrintable,
      public disposable::IWrappableInDisposable,
      public std::enable_shared_from_this<StreamSubscriptionToRtpPipelinesAdapter> {
public:
    using Pipeline = pipeline::IPayloadPipeline2<pipeline::PayloadContainer&&>;
    using PipelinesBySsrc = std::unordered_map<parsing::RtpSsrc, std::shared_ptr<Pipeline>>;

    // Constructed, owned and registered; throws "Unable to lock stream." when the subscription is gone.
    static std::shared_ptr<StreamSubscriptionToRtpPipelinesAdapter> CreateStreamSubscriptionToRtpPipelinesAdapter(
        const std::weak_ptr<IRtpMessageDestination>& streamDestination,
        const std::shared_ptr<pipeline::ControlPacketFactory>& packetFactory, const PipelinesBySsrc& pipelinesBySsrc);

    StreamSubscriptionToRtpPipelinesAdapter(const std::weak_ptr<IRtpMessageDestination>& streamDestination,
                                            const std::shared_ptr<pipeline::ControlPacketFactory>& packetFactory,
                                            const PipelinesBySsrc& pipelinesBySsrc);

    void Initialize();

    void HandleRtpMessageFromSubscription(const std::shared_ptr<pipeline::Payload>& payload);
    void HandleResendPacketRequestFromSubscription(const ResendPacketRequest& request);

    void Print(std::ostream* stream) const override { *stream << "StreamSubscriptionToRtpPipelinesAdapter[]"; }

private:
    const std::weak_ptr<IRtpMessageDestination> streamDestination_;
    const std::shared_ptr<pipeline::ControlPacketFactory> packetFactory_;
    const PipelinesBySsrc pipelinesBySsrc_;
    std::unique_ptr<disposable::IDisposable> rtpMessageRegistration_;
    std::unique_ptr<disposable::IDisposable> resendPacketRequestRegistration_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
