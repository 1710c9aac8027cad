/*
 * Carries events of a destination subscription to the RTCP pipelines in two stages. The delegate
 * registered with the subscription only queues the event on the dispatcher; the queued task then
 * finds the generator for the media SSRC, lets it build a compound message, converts that to a
 * payload and runs it through the pipeline of the same SSRC. Every step that fails ends the
 * handling of that one event and sends nothing. Both stages hold the adapter weakly, so events
 * still under way do not keep it alive.
 */
#include "Rtcp/StreamSubscriptionToRtcpPipelinesAdapter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtcp {

std::shared_ptr<StreamSubscriptionToRtcpPipelinesAdapter>
StreamSubscriptionToRtcpPipelinesAdapter::CreateStreamSubscriptionToRtcpPipelinesAdapter(
    const std::shared_ptr<IRtcpDestinationSubscription>& subscription, const Pipelines& pipelines,
    const std::shared_ptr<const RtcpMessageToPipelinePayloadConverter>& converter, const Generators& generators,
    const std::shared_ptr<threading::IDispatcher>& dispatcher) {
    // Construction and registration are separate steps because Initialize uses shared_from_this,
    // which works only once a shared_ptr owns the object and so cannot be called from the
    // constructor.
    auto adapter = std::make_shared<StreamSubscriptionToRtcpPipelinesAdapter>(subscription, pipelines, converter,
                                                                              generators, dispatcher);
    adapter->Initialize();
    return adapter;
}

StreamSubscriptionToRtcpPipelinesAdapter::StreamSubscriptionToRtcpPipelinesAdapter(
    std::shared_ptr<IRtcpDestinationSubscription> subscription, Pipelines pipelines,
    std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> converter, Generators generators,
    std::shared_ptr<threading::IDispatcher> dispatcher)
    : subscription_(std::move(subscription)),
      pipelines_(std::move(pipelines)),
      converter_(std::move(converter)),
      generators_(std::move(generators)),
      dispatcher_(std::move(dispatcher)) {}

void StreamSubscriptionToRtcpPipelinesAdapter::Print(std::ostream* stream) const {
    *stream << "StreamSubscriptionToRtcpPipelinesAdapter[MediaSsrcs=";
    const char* separator = "";
    for (const auto& entry : pipelines_) {
        *stream << separator << entry.first.GetValue();
        separator = ", ";
    }
    *stream << "]";
}

// Wraps a member function as a delegate that runs it on the dispatcher. The name is kept as a bare
// pointer, so it must outlive the delegate, as the string literals passed by Initialize do.
template <typename Event, typename Handler>
typename event::EventHandler<const Event&>::InternalDelegateType StreamSubscriptionToRtcpPipelinesAdapter::OnDispatcher(
    Handler handler, const char* name) {
    // The adapter owns the subscription, so a strong pointer in a delegate that the subscription
    // keeps would form a cycle, and neither would be released.
    const std::weak_ptr<StreamSubscriptionToRtcpPipelinesAdapter> weakSelf = shared_from_this();
    return [weakSelf, handler, name](const Event& event) {
        const auto self = weakSelf.lock();
        if (!self) {
            return false;
        }
        // The event is captured by copy, because the reference is good only during this call while
        // the task may run later. For goodbyes and sender reports the copy is a shared_ptr, so the
        // packet itself is shared.
        self->dispatcher_->Dispatch(
            [weakSelf, handler, event] {
                // Locked a second time because the adapter may be destroyed between queueing and
                // running; the task then does nothing. The lock also keeps the adapter alive until
                // the handler returns.
                if (const auto alive = weakSelf.lock()) {
                    (alive.get()->*handler)(event);
                }
            },
            name);
        // Says that the event was queued, not that a message was sent.
        return true;
    };
}

// Call it once: a second call would register the handlers again, and each event would be handled
// twice. The registrations are collected in registrations_ so that they share the adapter's
// lifetime.
void StreamSubscriptionToRtcpPipelinesAdapter::Initialize() {
    using Self = StreamSubscriptionToRtcpPipelinesAdapter;
    registrations_.AddDisposable(
        subscription_->RegisterByeHandler(OnDispatcher<std::shared_ptr<parsing::RtcpGoodbyePacket>>(
            &Self::HandleGoodbyeFromSubscription, "rtcp goodbye")));
    registrations_.AddDisposable(
        subscription_->RegisterSenderReportHandler(OnDispatcher<std::shared_ptr<parsing::RtcpSenderReportPacket>>(
            &Self::HandleSenderReportPacketFromSubscription, "rtcp sender report")));
    registrations_.AddDisposable(subscription_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        OnDispatcher<TavrinTemporaryMaximumMediaStreamBitRateNotification>(
            &Self::HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromSubscription, "rtcp tmmbn")));
}

// One media SSRC is expected. Past the assertion, an empty list gives false and leaves the output
// untouched, while a longer list is answered with its first SSRC.
bool StreamSubscriptionToRtcpPipelinesAdapter::TryGetMediaSsrc(const parsing::IRtcpPacket& packet,
                                                               rtp::parsing::RtpSsrc* ssrc) const {
    const auto& ssrcs = packet.GetMediaSsrcs();
    TAVRIN_DEBUG_ASSERT(ssrcs.size() == 1, "Expected there to be exactly one media ssrc, but found ["
                                               << ssrcs.size() << "] in [" << packet << "] for [" << *this << "]");
    if (ssrcs.empty()) {
        return false;
    }
    *ssrc = ssrcs.front();
    return true;
}

// Writes the output only on success. A missing generator is asserted on, since each SSRC that the
// subscription reports on should have been given one at construction.
bool StreamSubscriptionToRtcpPipelinesAdapter::TryGetGenerator(
    const rtp::parsing::RtpSsrc& ssrc, std::shared_ptr<IRtcpMessageGenerator>* generator) const {
    const auto found = generators_.find(ssrc);
    if (found == generators_.end()) {
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to find rtcp message generator for SSRC [" << ssrc.GetValue() << "] for [" << *this << "]");
        return false;
    }
    *generator = found->second;
    return true;
}

void StreamSubscriptionToRtcpPipelinesAdapter::HandleGoodbyeFromSubscription(
    const std::shared_ptr<parsing::RtcpGoodbyePacket>& goodbye) {
    rtp::parsing::RtpSsrc ssrc;
    std::shared_ptr<IRtcpMessageGenerator> generator;
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    // The order of the conditions matters: the null test guards the dereference, the SSRC is
    // needed to find the generator, and the generator fills the message. The first failure stops
    // the chain and nothing is sent.
    if (goodbye != nullptr && TryGetMediaSsrc(*goodbye, &ssrc) && TryGetGenerator(ssrc, &generator) &&
        generator->TryGenerateGoodbye(goodbye, &message)) {
        HandleRtcpMessage(ssrc, message);
    }
}

void StreamSubscriptionToRtcpPipelinesAdapter::HandleSenderReportPacketFromSubscription(
    const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport) {
    rtp::parsing::RtpSsrc ssrc;
    std::shared_ptr<IRtcpMessageGenerator> generator;
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    // The same chain as for a goodbye, with the generator free to decline, in which case this
    // event sends no report.
    if (senderReport != nullptr && TryGetMediaSsrc(*senderReport, &ssrc) && TryGetGenerator(ssrc, &generator) &&
        generator->TryGenerateSenderReportMessage(senderReport, &message)) {
        HandleRtcpMessage(ssrc, message);
    }
}

void StreamSubscriptionToRtcpPipelinesAdapter::
    HandleTavrinTemporaryMaximumMediaStreamBitRateNotificationFromSubscription(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
    std::shared_ptr<IRtcpMessageGenerator> generator;
    // The notification names its SSRC itself, so no packet is inspected. Nothing is sent from
    // here: for an SSRC without a generator the notification is dropped.
    if (TryGetGenerator(rtp::parsing::RtpSsrc(notification.MediaSsrc), &generator)) {
        generator->GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(notification);
    }
}

void StreamSubscriptionToRtcpPipelinesAdapter::HandleRtcpMessage(
    const rtp::parsing::RtpSsrc& ssrc, const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message) {
    // Guards the calls on the message below, in case a generator reports success without providing
    // one.
    if (message == nullptr) {
        return;
    }
    // The send pipeline gives the SRTCP index; an index word written here would be refused there.
    message->SetIndex(nullptr);
    std::shared_ptr<pipeline::Payload> payload;
    if (!converter_->TryConvertToPayload(message, pipeline::MediaType::kRtcp, &payload)) {
        return;
    }
    // Generators and pipelines are separate maps, so finding a generator does not prove that there
    // is a pipeline. Both need the same SSRCs, or a message is built and converted only to be
    // dropped here.
    const auto found = pipelines_.find(ssrc);
    if (found == pipelines_.end()) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to find payload pipeline for SSRC ["
                                       << ssrc.GetValue() << "] while trying to send [" << *message << "] through ["
                                       << *this << "]");
        return;
    }
    found->second->ApplyFilters(payload);
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
