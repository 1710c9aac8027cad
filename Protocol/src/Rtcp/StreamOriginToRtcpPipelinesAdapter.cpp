#include "Rtcp/StreamOriginToRtcpPipelinesAdapter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacketBuilder.h"

#include <chrono>
#include <set>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

constexpr std::chrono::seconds kLineInterval{2};

struct Identifiers {
    const std::set<uint64_t>& values;
};

std::ostream& operator<<(std::ostream& stream, const Identifiers& identifiers) {
    const char* separator = "";
    for (const uint64_t value : identifiers.values) {
        stream << separator << value;
        separator = ", ";
    }
    return stream;
}

}  // namespace

StreamOriginToRtcpPipelinesAdapter::StreamOriginToRtcpPipelinesAdapter(
    const parsing::RtcpSenderSsrc& senderSsrc, std::shared_ptr<IRtcpDestinationOrigin> origin,
    std::shared_ptr<const RtcpPipelineRetriever> pipelineRetriever,
    std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> converter,
    std::shared_ptr<ISenderReportResponder> responder, std::shared_ptr<threading::IDispatcher> dispatcher,
    std::shared_ptr<logging::Logger> logger)
    : senderSsrc_(senderSsrc),
      origin_(std::move(origin)),
      pipelineRetriever_(std::move(pipelineRetriever)),
      converter_(std::move(converter)),
      responder_(std::move(responder)),
      dispatcher_(std::move(dispatcher)),
      logger_(std::move(logger)) {}

void StreamOriginToRtcpPipelinesAdapter::Print(std::ostream* stream) const {
    *stream << "StreamOriginToRtcpPipelinesAdapter[" << senderSsrc_ << "]";
}

template <typename Event, typename Handler>
typename event::EventHandler<const Event&>::InternalDelegateType StreamOriginToRtcpPipelinesAdapter::OnDispatcher(
    Handler handler, const char* name) {
    const std::weak_ptr<StreamOriginToRtcpPipelinesAdapter> weakSelf = shared_from_this();
    return [weakSelf, handler, name](const Event& event) {
        const auto self = weakSelf.lock();
        if (!self) {
            return false;
        }
        // Moves the event onto the pipeline's thread; a task that finds the adapter gone does nothing.
        self->dispatcher_->Dispatch(
            [weakSelf, handler, event] {
                if (const auto alive = weakSelf.lock()) {
                    (alive.get()->*handler)(event);
                }
            },
            name);
        return true;
    };
}

void StreamOriginToRtcpPipelinesAdapter::Initialize() {
    using Self = StreamOriginToRtcpPipelinesAdapter;
    registrations_.AddDisposable(
        origin_->RegisterSenderReportHandler(OnDispatcher<std::shared_ptr<parsing::RtcpSenderReportPacket>>(
            &Self::HandleSenderReportPacketFromOrigin, "rtcp sender report")));
    registrations_.AddDisposable(origin_->RegisterReceiverReportHandler([](const ReceiverReport&) { return true; }));
    registrations_.AddDisposable(origin_->RegisterKeyFrameRequestObserver(
        OnDispatcher<KeyFrameRequest>(&Self::HandleKeyFrameRequestFromSubscription, "rtcp key frame request")));
    registrations_.AddDisposable(
        origin_->RegisterNackObserver(OnDispatcher<rtp::Nack>(&Self::HandleNackFromSubscription, "rtcp nack")));
    registrations_.AddDisposable(origin_->RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        OnDispatcher<TemporaryMaximumMediaStreamBitRateRequest>(
            &Self::HandleTemporaryMaximumMediaStreamBitRateRequestFromSubscription, "rtcp tmmbr")));
    registrations_.AddDisposable(origin_->RegisterNewFrameObserver(
        OnDispatcher<rtp::NewFrame>(&Self::HandleNewFrameFromSubscription, "rtcp new frame")));
}

void StreamOriginToRtcpPipelinesAdapter::HandleSenderReportPacketFromOrigin(
    const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport) {
    const uint32_t index = indexCounter_++;
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    if (responder_->TryHandleSenderReportPacketFromOrigin(senderReport, index, &message)) {
        HandleRtcpMessage(message);
    }
}

void StreamOriginToRtcpPipelinesAdapter::HandleKeyFrameRequestFromSubscription(const KeyFrameRequest& request) {
    if (keyFrameRequested_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLineInterval)
            << "Not sending an RTCP PLI Packet for SenderSSRC[" << senderSsrc_ << "] and MediaSsrc["
            << request.MediaSsrc << "] since one has been requested since the last frame started.";
        return;
    }
    if (request.MediaSsrc == 0) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLineInterval)
            << "Requesting keyframe for MediaSsrc[0], which probably means that we forgot to set it. Full request is: "
            << request;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLineInterval)
        << "Building and sending RTCP PLI Packet for SenderSSRC[" << senderSsrc_ << "] and MediaSsrc["
        << request.MediaSsrc << "].";
    HandleRtcpMessage(BuildFeedbackMessage(parsing::RtcpPictureLossIndicationPacketBuilder()
                                               .WithSenderSsrc(senderSsrc_)
                                               .WithMediaSsrc(request.MediaSsrc)
                                               .Build()));
    keyFrameRequested_ = true;
}

void StreamOriginToRtcpPipelinesAdapter::HandleNewFrameFromSubscription(const rtp::NewFrame& /*frame*/) {
    keyFrameRequested_ = false;
}

void StreamOriginToRtcpPipelinesAdapter::HandleNackFromSubscription(const rtp::Nack& nack) {
    if (nack.PacketIdentifiers.empty()) {
        return;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLineInterval)
        << "Building and sending RTCP Nack Packet for sequence numbers [" << Identifiers{nack.PacketIdentifiers}
        << "] and ssrc [" << nack.MediaSsrc << "].";
    parsing::RtcpGenericNackPacketBuilder builder;
    builder.WithSenderSsrc(senderSsrc_).WithMediaSsrc(nack.MediaSsrc);
    for (const uint64_t identifier : nack.PacketIdentifiers) {
        builder.AddPacketIdentifier(identifier);
    }
    HandleRtcpMessage(BuildFeedbackMessage(builder.Build()));
}

void StreamOriginToRtcpPipelinesAdapter::HandleTemporaryMaximumMediaStreamBitRateRequestFromSubscription(
    const TemporaryMaximumMediaStreamBitRateRequest& request) {
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLineInterval) << "TMMBR [" << request << "]";
}

std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> StreamOriginToRtcpPipelinesAdapter::BuildFeedbackMessage(
    const std::shared_ptr<parsing::IRtcpPacket>& packet) {
    // The SRTCP index is the send pipeline's to give (per sender and key, after its thread hop): a
    // message that carried one would be written with an index word the pipeline refuses to add to.
    ++indexCounter_;
    return parsing::RtcpDecryptedCompoundMessageBuilder()
        .WithSenderSsrc(senderSsrc_)
        .AddEmptyReceiverReportPacket(senderSsrc_)
        .AddPacket(packet)
        .Build();
}

void StreamOriginToRtcpPipelinesAdapter::HandleRtcpMessage(
    const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message) {
    if (message == nullptr) {
        return;
    }
    message->SetIndex(nullptr);
    std::shared_ptr<pipeline::Payload> payload;
    if (!converter_->TryConvertToPayload(message, pipeline::MediaType::kRtcp, &payload)) {
        return;
    }
    std::set<uint32_t> ssrcs;
    for (const auto& packet : message->GetPackets()) {
        for (const auto& ssrc : packet->GetMediaSsrcs()) {
            ssrcs.insert(ssrc.GetValue());
        }
    }
    TAVRIN_DEBUG_ASSERT(ssrcs.size() == 1,
                        "Expected there to be exactly one media ssrc, but found [" << ssrcs.size() << "]");
    std::shared_ptr<RtcpPipelineRetriever::Pipeline> pipeline;
    if (!pipelineRetriever_->TryGetPipeline(&pipeline)) {
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to find payload pipeline for SSRC [" << (ssrcs.empty() ? 0u : *ssrcs.begin()) << "]");
        return;
    }
    pipeline->ApplyFilters(payload);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
