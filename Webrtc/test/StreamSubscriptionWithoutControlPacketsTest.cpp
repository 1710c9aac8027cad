/*
 * Checks a decorator around a stream subscription that keeps control packets published on it away
 * from the rest of the stream. The fixture sets up one origin with two subscriptions and wraps one
 * of them, leaving the other as an outside party. The tests publish on the decorator, the origin
 * or the outside subscription and count what reaches each listener. Media, mute state and bit rate
 * overrides still pass through, and destroying the decorator must not disturb the subscription it
 * wraps.
 */
#include "Pipeline/PayloadBuilder.h"
#include "Webrtc/StreamSubscriptionWithoutControlPackets.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

// Builds a listener for any event type that adds one to the caller's counter and ignores the event
// itself. It keeps the raw pointer, so the counter must outlive the registration; the tests ensure
// this by declaring counters before registrations, since locals are destroyed in reverse order.
template <typename T>
StreamListener<T> Counting(int* count) {
    return [count](const T&) {
        ++*count;
        return true;
    };
}

class StreamSubscriptionWithoutControlPacketsTest : public ::testing::Test {
protected:
    // The order matters, as both subscriptions need the origin and the decorator needs wrapped_.
    // other_ is never given to the decorator, so whatever it publishes can reach the decorator's
    // listeners only through the shared stream.
    void SetUp() override {
        origin_ = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
        wrapped_ = services_.streamFactory->CreateStreamSubscription(origin_);
        other_ = services_.streamFactory->CreateStreamSubscription(origin_);
        decorator_ = StreamSubscriptionWithoutControlPackets::CreateStreamSubscriptionWithoutControlPackets(
            services_.subscriptionFactory, wrapped_, services_.eventHandlerFactory, services_.disposableFactory);
    }

    StreamTestServices services_;
    std::shared_ptr<IStreamOrigin> origin_;
    std::shared_ptr<IStreamSubscription> wrapped_;
    std::shared_ptr<IStreamSubscription> other_;
    std::shared_ptr<StreamSubscriptionWithoutControlPackets> decorator_;
};

// Each control packet published on the decorator stays with the decorator's listeners; the same kind
// published by another subscription of the stream reaches them once.
TEST_F(StreamSubscriptionWithoutControlPacketsTest, ControlPacketsPublishedOnItStayWithItsOwnListeners) {
    // Pairs the registration and the publishing of one packet kind. Both take the
    // IStreamSubscription interface, so the same functions run on the decorator and on the plain
    // subscriptions.
    struct Case {
        const char* kind;
        std::function<std::unique_ptr<disposable::IDisposable>(IStreamSubscription&, int*)> listen;
        std::function<void(IStreamSubscription&)> publish;
        bool reachesFromOthers;  // resend requests belong to one subscription object
    };
    const Case cases[] = {
        {"receiver report",
         [](IStreamSubscription& s, int* n) {
             return s.RegisterReceiverReportHandler(Counting<protocol::rtcp::ReceiverReport>(n));
         },
         [](IStreamSubscription& s) { s.PublishReceiverReport({}); }, true},
        {"key frame",
         [](IStreamSubscription& s, int* n) {
             return s.RegisterKeyFrameRequestObserver(Counting<protocol::rtcp::KeyFrameRequest>(n));
         },
         [](IStreamSubscription& s) {
             s.PublishKeyFrameRequest({boost::none, 1});
         },
         true},
        {"resend",
         [](IStreamSubscription& s, int* n) {
             return s.RegisterResendPacketRequestObserver(Counting<protocol::rtp::ResendPacketRequest>(n));
         },
         [](IStreamSubscription& s) {
             s.PublishResendPacketRequest({1, 2, 3});
         },
         false},
        {"tmmbr",
         [](IStreamSubscription& s, int* n) {
             return s.RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
                 Counting<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>(n));
         },
         [](IStreamSubscription& s) { s.PublishTemporaryMaximumMediaStreamBitRate({}); }, true},
        {"tmmbn",
         [](IStreamSubscription& s, int* n) {
             return s.RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
                 Counting<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>(n));
         },
         [](IStreamSubscription& s) { s.PublishTavrinTemporaryMaximumMediaStreamBitRateNotification({}); }, true},
    };
    for (const auto& c : cases) {
        int onDecorator = 0, onWrapped = 0, onOther = 0;
        // The registrations and counters belong to one pass, so each packet kind starts again from
        // zero.
        auto r1 = c.listen(*decorator_, &onDecorator);
        auto r2 = c.listen(*wrapped_, &onWrapped);
        auto r3 = c.listen(*other_, &onOther);
        c.publish(*decorator_);
        // After the decorator publishes, the counts must be 1 for itself and 0 for the two plain
        // subscriptions, including the one it wraps.
        EXPECT_EQ(onDecorator, 1) << c.kind;
        EXPECT_EQ(onWrapped + onOther, 0) << c.kind << " left the decorator";
        c.publish(*other_);
        // The count goes from 1 to 2 when other_ publishes, and a 3 would mean that the packet
        // arrived twice, for instance by two routes. For resend requests it stays at 1.
        EXPECT_EQ(onDecorator, c.reachesFromOthers ? 2 : 1) << c.kind;
    }
    // The loop listens on subscriptions only. This adds the origin, the place where a key frame
    // request would arrive if the decorator let it out.
    int originKeyFrames = 0;
    auto registration =
        origin_->RegisterKeyFrameRequestObserver(Counting<protocol::rtcp::KeyFrameRequest>(&originKeyFrames));
    decorator_->PublishKeyFrameRequest({boost::none, 1});
    EXPECT_EQ(originKeyFrames, 0);
}

TEST_F(StreamSubscriptionWithoutControlPacketsTest, MediaReachesItAndTheRestGoesToTheWrappedSubscription) {
    int rtp = 0, overrides = 0, dataStates = 0;
    auto r1 = decorator_->RegisterRtpMessageHandler(Counting<std::shared_ptr<pipeline::Payload>>(&rtp), "test");
    auto r2 = origin_->RegisterBitRateOverrideObserver(Counting<protocol::bitrate::BitRateOverride>(&overrides));
    auto r3 = origin_->RegisterStreamDataStateChangeObserver(Counting<StreamDataState>(&dataStates));
    origin_->PublishRtpMessage(pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kVideo).BuildPayload());
    // Unlike the five kinds of control packet, overrides and data state changes published on the
    // decorator must come out at the origin.
    decorator_->PublishBitRateOverride({});
    decorator_->PublishStreamDataStateChange(StreamDataState::kNone);
    EXPECT_EQ(rtp, 1);
    EXPECT_EQ(overrides, 1);
    EXPECT_EQ(dataStates, 1);

    decorator_->SetMuteState(StreamMuteState::kMuted);
    // Muting reaches the wrapped subscription and stops there. If it went on to the origin, the
    // other subscriptions of the stream would be affected too.
    EXPECT_EQ(wrapped_->GetMuteState(), StreamMuteState::kMuted);
    EXPECT_EQ(origin_->GetMuteState(), StreamMuteState::kUnmuted);

    std::ostringstream printed;
    decorator_->Print(&printed);
    std::ostringstream wrappedPrinted;
    wrapped_->Print(&wrappedPrinted);
    // The expected text is built from the wrapped subscription's own output, so the check covers
    // the nesting and does not depend on how that output looks.
    EXPECT_EQ(printed.str(), "StreamSubscriptionWithoutControlPackets[Stream=" + wrappedPrinted.str() + "]");
}

TEST_F(StreamSubscriptionWithoutControlPacketsTest, SubscriptionsMadeFromItKeepTheirFeedbackInIt) {
    // A subscription of the decorator, not of the origin. Its key frame request must count once on
    // the decorator and not at all on the origin, while media published by the origin still has to
    // come down to it.
    auto further = decorator_->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    int decoratorKeyFrames = 0, originKeyFrames = 0, rtp = 0;
    auto r1 =
        decorator_->RegisterKeyFrameRequestObserver(Counting<protocol::rtcp::KeyFrameRequest>(&decoratorKeyFrames));
    auto r2 = origin_->RegisterKeyFrameRequestObserver(Counting<protocol::rtcp::KeyFrameRequest>(&originKeyFrames));
    auto r3 = further->RegisterRtpMessageHandler(Counting<std::shared_ptr<pipeline::Payload>>(&rtp), "test");
    further->PublishKeyFrameRequest({boost::none, 1});
    // A null payload will do, because the listener counts calls and does not look at the message.
    origin_->PublishRtpMessage(nullptr);
    EXPECT_EQ(decoratorKeyFrames, 1);
    EXPECT_EQ(originKeyFrames, 0);
    EXPECT_EQ(rtp, 1);
}

TEST_F(StreamSubscriptionWithoutControlPacketsTest, DestroyingItLeavesTheWrappedSubscriptionWorking) {
    // Watches the decorator without owning it. Once the fixture's pointer is reset, a strong
    // reference left in the wrapped subscription, say in a registered handler, would keep
    // expired() false.
    std::weak_ptr<StreamSubscriptionWithoutControlPackets> weak = decorator_;
    decorator_.reset();
    EXPECT_TRUE(weak.expired()) << "the wrapped subscription does not keep it alive";
    int rtp = 0;
    // Registered after the decorator is gone, to show that the wrapped subscription still accepts
    // listeners and still gets media from the origin.
    auto registration = wrapped_->RegisterRtpMessageHandler(Counting<std::shared_ptr<pipeline::Payload>>(&rtp), "x");
    origin_->PublishRtpMessage(nullptr);
    EXPECT_EQ(rtp, 1);
    EXPECT_EQ(wrapped_->GetState(), StreamStateType::kGathering) << "not closed";
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
