#include "Rtp/StreamSubscriptionToRtpPipelinesAdapter.h"

#include "Common/System/Checks.h"
#include "Pipeline/Control/ControlPayloadInfo.h"

namespace tavrin {
namespace protocol {
namespace rtp {

std::shared_ptr<StreamSubscriptionToRtpPipelinesAdapter>
StreamSubscriptionToRtpPipelinesAdapter::CreateStreamSubscriptionToRtpPipelinesAdapter(
    const std::weak_ptr<IRtpMessageDestination>& streamDestination,
    const std::shared_ptr<pipeline::ControlPacketFactory>& packetFactory, const PipelinesBySsrc& pipelinesBySsrc) {
    auto adapter =
        std::make_shared<StreamSubscriptionToRtpPipelinesAdapter>(streamDestination, packetFactory, pipelinesBySsrc);
    adapter->Initialize();
    return adapter;
}

StreamSubscriptionToRtpPipelinesAdapter::StreamSubscriptionToRtpPipelinesAdapter(
    const std::weak_ptr<IRtpMessageDestination>& streamDestination,
    const std::shared_ptr<pipeline::ControlPacketFactory>& packetFactory, const PipelinesBySsrc& pipelinesBySsrc)
    : streamDestination_(streamDestination), packetFactory_(packetFactory), pipelinesBySsrc_(pipelinesBySsrc) {}

void StreamSubscriptionToRtpPipelinesAdapter::Initialize() {
    const auto destination = streamDestination_.lock();
    TAVRIN_CHECK(destination != nullptr, "Unable to lock stream.");
    const std::weak_ptr<StreamSubscriptionToRtpPipelinesAdapter> weakSelf = shared_from_this();
    rtpMessageRegistration_ = destination->RegisterRtpMessageHandler(
        [weakSelf](const std::shared_ptr<pipeline::Payload>& payload) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->HandleRtpMessageFromSubscription(payload);
            return true;
        },
        "Stream Subscription To Rtp Pipelines Adapter");
    resendPacketRequestRegistration_ =
        destination->RegisterResendPacketRequestObserver([weakSelf](const ResendPacketRequest& request) {
            const auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->HandleResendPacketRequestFromSubscription(request);
            return true;
        });
}

void StreamSubscriptionToRtpPipelinesAdapter::HandleRtpMessageFromSubscription(
    const std::shared_ptr<pipeline::Payload>& payload) {
    const parsing::RtpSsrc ssrc(static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue()));
    const auto found = pipelinesBySsrc_.find(ssrc);
    if (found == pipelinesBySsrc_.end()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find payload pipeline for SSRC [" << ssrc.GetValue() << "]");
        return;
    }
    found->second->ApplyFilters(pipeline::PayloadContainer(payload));
}

void StreamSubscriptionToRtpPipelinesAdapter::HandleResendPacketRequestFromSubscription(
    const ResendPacketRequest& request) {
    const auto found = pipelinesBySsrc_.find(parsing::RtpSsrc(request.MediaSsrc));
    if (found == pipelinesBySsrc_.end()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find payload pipeline for SSRC [" << request.MediaSsrc << "]");
        return;
    }
    found->second->ApplyFilters(pipeline::PayloadContainer(packetFactory_->CreatePacket(
        pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequestPacket,
                                              request.PacketIdentifier),
        pipeline::PayloadIdentifier(0))));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
