#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/IDispatcher.h"
#include "Protocol/Rtcp/IRtcpDestinationOrigin.h"
#include "Protocol/Rtcp/ISenderReportResponder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtcp/RtcpPipelineRetriever.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The RTCP of a receiving leg, made from its stream origin's events: a receiver report for every
// sender report, at most one PLI per frame for the subscribers' key-frame requests, a generic NACK
// per NACK event, each behind an empty receiver report, into the leg's send pipeline. The events
// arrive on the threads that raise them; each is handled on the pipeline's dispatcher, where the
// adapter's state and the pipeline retriever live.
class StreamOriginToRtcpPipelinesAdapter final
    : public system::IPrintable,
      public disposable::IWrappableInDisposable,
      public std::enable_shared_from_this<StreamOriginToRtcpPipelinesAdapter> {
public:
    StreamOriginToRtcpPipelinesAdapter(const parsing::RtcpSenderSsrc& senderSsrc,
                                       std::shared_ptr<IRtcpDestinationOrigin> origin,
                                       std::shared_ptr<const RtcpPipelineRetriever> pipelineRetriever,
                                       std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> converter,
                                       std::shared_ptr<ISenderReportResponder> responder,
                                       std::shared_ptr<threading::IDispatcher> dispatcher,
                                       std::shared_ptr<logging::Logger> logger);

    // Registers on the origin; the registrations end with the adapter.
    void Initialize();
    void Print(std::ostream* stream) const override;

private:
    template <typename Event, typename Handler>
    typename event::EventHandler<const Event&>::InternalDelegateType OnDispatcher(Handler handler, const char* name);

    void HandleSenderReportPacketFromOrigin(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport);
    void HandleKeyFrameRequestFromSubscription(const KeyFrameRequest& request);
    void HandleNackFromSubscription(const rtp::Nack& nack);
    void HandleNewFrameFromSubscription(const rtp::NewFrame& frame);
    void HandleTemporaryMaximumMediaStreamBitRateRequestFromSubscription(
        const TemporaryMaximumMediaStreamBitRateRequest& request);
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> BuildFeedbackMessage(
        const std::shared_ptr<parsing::IRtcpPacket>& packet);
    void HandleRtcpMessage(const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message);

    const parsing::RtcpSenderSsrc senderSsrc_;
    const std::shared_ptr<IRtcpDestinationOrigin> origin_;
    const std::shared_ptr<const RtcpPipelineRetriever> pipelineRetriever_;
    const std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> converter_;
    const std::shared_ptr<ISenderReportResponder> responder_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList registrations_;
    uint32_t indexCounter_ = 0;
    bool keyFrameRequested_ = false;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
