/*
 * Declares the link between one destination subscription and the RTCP pipelines of its media
 * SSRCs. An adapter is obtained from the static creation function, which constructs it and then
 * registers its handlers. From there on it is driven by the subscription's events alone: the
 * private handlers run on the dispatcher, look up the generator and pipeline in two maps keyed by
 * SSRC, and send the result.
 */
#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Threading/IDispatcher.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscription.h"
#include "Protocol/Rtcp/IRtcpMessageGenerator.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"
#include "Rtcp/RtcpPayloadFilter.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The RTCP of a sending leg, made from its subscription's events: each sender report and goodbye
// is built by the generator of its media SSRC and sent through that SSRC's pipeline; a TMMBN
// notification waits in the generator for the next sender report. The events are handled on the
// pipelines' dispatcher, where the generators live.
class StreamSubscriptionToRtcpPipelinesAdapter final
    : public disposable::IWrappableInDisposable,
      public system::IPrintable,
      public std::enable_shared_from_this<StreamSubscriptionToRtcpPipelinesAdapter> {
public:
    using Pipelines = std::map<rtp::parsing::RtpSsrc, std::shared_ptr<pipeline::IPayloadPipeline2<RtcpPayloadFlow>>>;
    using Generators = std::map<rtp::parsing::RtpSsrc, std::shared_ptr<IRtcpMessageGenerator>>;

    // The way to get a working adapter: the result is already registered, so events may arrive
    // before the caller has stored the pointer.
    static std::shared_ptr<StreamSubscriptionToRtcpPipelinesAdapter> CreateStreamSubscriptionToRtcpPipelinesAdapter(
        const std::shared_ptr<IRtcpDestinationSubscription>& subscription, const Pipelines& pipelines,
        const std::shared_ptr<const RtcpMessageToPipelinePayloadConverter>& converter, const Generators& generators,
        const std::shared_ptr<threading::IDispatcher>& dispatcher);

    // Public because std::make_shared needs it. An adapter made this way directly receives no
    // events until Initialize is called.
    StreamSubscriptionToRtcpPipelinesAdapter(std::shared_ptr<IRtcpDestinationSubscription> subscription,
                                             Pipelines pipelines,
                                             std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> converter,
                                             Generators generators, std::shared_ptr<threading::IDispatcher> dispatcher);

    // Needs a shared_ptr that already owns the adapter; without one, shared_from_this fails.
    void Initialize();
    void Print(std::ostream* stream) const override;

private:
    // Defined in the source file, so it can be instantiated only there. Event is the type handed
    // to the handler and copied into the queued task, so it must be copyable.
    template <typename Event, typename Handler>
    typename event::EventHandler<const Event&>::InternalDelegateType OnDispatcher(Handler handler, const char* name);

    void HandleGoodbyeFromSubscription(const std::shared_ptr<parsing::RtcpGoodbyePacket>& goodbye);
    void HandleSenderReportPacketFromSubscription(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport);
    void HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromSubscription(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification);
    bool TryGetMediaSsrc(const parsing::IRtcpPacket& packet, rtp::parsing::RtpSsrc* ssrc) const;
    bool TryGetGenerator(const rtp::parsing::RtpSsrc& ssrc, std::shared_ptr<IRtcpMessageGenerator>* generator) const;
    // The last step for goodbyes and sender reports alike; a null message is ignored.
    void HandleRtcpMessage(const rtp::parsing::RtpSsrc& ssrc,
                           const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message);

    const std::shared_ptr<IRtcpDestinationSubscription> subscription_;
    // Const, like the generators, so the set of SSRCs is fixed at construction and lookups need no
    // lock.
    const Pipelines pipelines_;
    const std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> converter_;
    const Generators generators_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    // Declared last and therefore destroyed first, while the subscription and the other members
    // still exist.
    disposable::DisposableList registrations_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
