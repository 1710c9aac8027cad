/*
 * Checks the routing between one RTP subscription and several pipelines that are chosen by SSRC.
 * The fake subscription exposes its two events, so a test can trigger payloads and resend requests
 * by hand, and recording pipelines keep what arrives. A payload is passed on as the same object,
 * while a resend request becomes a control payload made by the packet factory. Delivery lasts as
 * long as the adapter lives, and creating one needs a subscription that still exists.
 */
#include "Rtp/StreamSubscriptionToRtpPipelinesAdapter.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

// Uses real event handlers, so that adding listeners and dropping dead ones works as it does
// outside the test.
class FakeSubscription : public IRtpMessageDestination {
public:
    using PayloadEvent = event::EventHandler<const std::shared_ptr<pipeline::Payload>&>;
    using ResendEvent = event::EventHandler<const ResendPacketRequest&>;

    std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const PayloadEvent::InternalDelegateType& listener, std::string&& description) override {
        // Copied first, because the next line moves the string away.
        descriptions.push_back(description);
        return payloads->AddListener(listener, std::move(description));
    }
    void PublishResendPacketRequest(const ResendPacketRequest& request) override { resends->Trigger(request); }
    std::unique_ptr<disposable::IDisposable> RegisterResendPacketRequestObserver(
        const ResendEvent::InternalDelegateType& listener) override {
        return resends->AddListener(listener, "");
    }

    // Declared before the two events, whose initializers call it.
    const event::EventHandlerFactory events{std::make_shared<disposable::DisposableFactory>()};
    const std::shared_ptr<PayloadEvent> payloads = events.CreateEventHandler<PayloadEvent>();
    const std::shared_ptr<ResendEvent> resends = events.CreateEventHandler<ResendEvent>();
    std::vector<std::string> descriptions;
};

class RecordingPipeline : public StreamSubscriptionToRtpPipelinesAdapter::Pipeline {
public:
    void ApplyFilters(pipeline::PayloadContainer&& container) override {
        // The subscription delivers bare payloads, so the container made around one must not claim
        // a second payload.
        EXPECT_FALSE(container.assemblyLinePayload.has_value());
        payloads.push_back(container.payload);
    }
    std::vector<std::shared_ptr<pipeline::Payload>> payloads;
};

// Sets just the media type and the identifier. There are no RTP bytes, so the adapter can route by
// nothing but the identifier.
std::shared_ptr<pipeline::Payload> Rtp(uint64_t identifier) {
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kRtp)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(identifier))
        .BuildPayloadWithMoving();
}

std::shared_ptr<pipeline::ControlPacketFactory> Packets() {
    return std::make_shared<pipeline::ControlPacketFactory>(std::make_shared<memory::BufferFactory>(),
                                                            std::make_shared<pipeline::PayloadFactory>(),
                                                            std::make_shared<tavrin::test::SettableTimeProvider>());
}

TEST(StreamSubscriptionToRtpPipelinesAdapterTest, RoutesPayloadsAndResendRequestsBySsrc) {
    const auto subscription = std::make_shared<FakeSubscription>();
    const auto first = std::make_shared<RecordingPipeline>();
    const auto second = std::make_shared<RecordingPipeline>();
    auto adapter = StreamSubscriptionToRtpPipelinesAdapter::CreateStreamSubscriptionToRtpPipelinesAdapter(
        subscription, Packets(), {{parsing::RtpSsrc(1111), first}, {parsing::RtpSsrc(2222), second}});
    EXPECT_EQ(subscription->descriptions, std::vector<std::string>{"Stream Subscription To Rtp Pipelines Adapter"});

    const auto a = Rtp(1111);
    // The shift binds tighter than the or, giving 30064773294. A lookup with the full 64-bit value
    // would find no pipeline; its low half gives 2222.
    const auto b = Rtp(uint64_t{7} << 32 | 2222);  // the low 32 bits name the SSRC
    subscription->payloads->Trigger(a);
    subscription->payloads->Trigger(b);
    {
        tavrin::test::ExpectedDebugAssertions expected;
        // SSRC 3333 has no pipeline. The payload and the request below raise one debug assertion
        // each and reach neither pipeline, as the sizes checked later confirm.
        subscription->payloads->Trigger(Rtp(3333));
        subscription->PublishResendPacketRequest({5, 3333, 9});
        EXPECT_EQ(expected.Count(), 2u);
    }
    // The last value needs 33 bits; cut to 32 it would arrive as 0x23456789.
    subscription->PublishResendPacketRequest({5, 2222, 0x123456789});
    ASSERT_EQ(first->payloads.size(), 1u);
    EXPECT_EQ(first->payloads[0], a);
    // The payload and the request share one pipeline and keep the order in which they were
    // triggered.
    ASSERT_EQ(second->payloads.size(), 2u);
    EXPECT_EQ(second->payloads[0], b);
    const auto& request = second->payloads[1];
    EXPECT_EQ(request->GetMediaType(), pipeline::MediaType::kControl);
    // The control payload does not carry the SSRC as its identifier: the choice of pipeline
    // already says which stream is meant.
    EXPECT_EQ(request->GetPayloadIdentifier().GetValue(), 0u);
    EXPECT_EQ(request->GetPayloadInfo().GetControlInfo().GetControlPayloadType(),
              pipeline::control::ControlPayloadType::kRequestPacket);
    EXPECT_EQ(request->GetPayloadInfo().GetControlInfo().GetUint64Value(), 0x123456789u);

    // Gone with the adapter: its listeners answer false and are dropped.
    adapter.reset();
    // The trigger is needed for the count below, because a listener is removed when it is called
    // and answers false.
    subscription->payloads->Trigger(a);
    EXPECT_EQ(first->payloads.size(), 1u);
    EXPECT_EQ(subscription->payloads->GetListenerCount(), 0u);
}

TEST(StreamSubscriptionToRtpPipelinesAdapterTest, AGoneSubscriptionFailsTheCreation) {
    std::weak_ptr<IRtpMessageDestination> gone;
    {
        // The inner scope destroys the only owner, leaving the weak pointer expired before the
        // creation is tried.
        const auto subscription = std::make_shared<FakeSubscription>();
        gone = subscription;
    }
    EXPECT_THROW(
        StreamSubscriptionToRtpPipelinesAdapter::CreateStreamSubscriptionToRtpPipelinesAdapter(gone, Packets(), {}),
        system::TavrinException);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
