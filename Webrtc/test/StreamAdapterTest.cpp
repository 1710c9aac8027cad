/*
 * Exercises the small adapters that present a media stream's origin or subscription under the RTP
 * and RTCP interfaces. Events are published on one side and counted by listeners on the other,
 * some registered through an adapter and some directly on the stream, which shows where each event
 * travels. The teardown tests then drop the stream while the adapters live on: identifiers must
 * still be answered and publications quietly ignored. Late registrations must return a non-null
 * handle, and late disposables must be disposed at once. How loudly this is reported differs, with
 * a log warning in one case and debug assertions in others.
 */
#include "Common/Logging/LogLevel.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Webrtc/StreamAdapterFactory.h"
#include "Webrtc/StreamOriginToRtcpDestinationOriginAdapter.h"
#include "Webrtc/StreamOriginToRtcpSourceOriginAdapter.h"
#include "Webrtc/StreamOriginToRtpMessageSourceAdapter.h"
#include "Webrtc/StreamSubscriptionToRtcpDestinationSubscriptionAdapter.h"
#include "Webrtc/StreamSubscriptionToRtcpSourceSubscriptionAdapter.h"
#include "Webrtc/StreamSubscriptionToRtpMessageDestinationAdapter.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using protocol::rtcp::KeyFrameRequest;
using protocol::rtp::ResendPacketRequest;
using tavrin::test::ExpectedDebugAssertions;

// Goes through the stream operator of the base interface, so the derived class's own text is what
// comes back.
std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    stream << printable;
    return stream.str();
}

// Builds a listener that ignores its argument, which is why the tests can publish null packets. It
// returns true to stay registered and so can count repeated events. The counter is held by pointer
// and must outlive the registration.
template <typename T>
StreamListener<T> Counting(int* count) {
    return [count](const T&) {
        ++*count;
        return true;
    };
}

// Gives each test one origin with two subscriptions, so a test can tell an event that stays within
// one subscription from one that reaches the origin.
class StreamAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The origin comes first, as both subscriptions are created from it.
        origin_ = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
        subscription_ = services_.streamFactory->CreateStreamSubscription(origin_);
        other_ = services_.streamFactory->CreateStreamSubscription(origin_);
    }

    StreamTestServices services_;
    StreamAdapterFactory adapterFactory_;
    std::shared_ptr<IStreamOrigin> origin_;
    std::shared_ptr<IStreamSubscription> subscription_;
    std::shared_ptr<IStreamSubscription> other_;
};

TEST_F(StreamAdapterTest, OriginAdaptersPublishIntoAndObserveTheOrigin) {
    auto source = adapterFactory_.CreateStreamOriginToRtpMessageSourceAdapter(origin_);
    StreamOriginToRtcpSourceOriginAdapter rtcpSource(origin_);
    // Held by pointer, unlike its neighbour, so that it can be destroyed in the middle of the
    // test.
    auto destination = std::make_unique<StreamOriginToRtcpDestinationOriginAdapter>(origin_);
    // One counter for each kind of event: an event delivered to the wrong listeners leaves one
    // counter at 0 and raises another to 2.
    int rtp = 0, nacks = 0, frames = 0, keyFrames = 0, senderReports = 0, tmmbns = 0, byes = 0;
    // The registrations are kept in variables up to the end of the test, so the listeners are
    // still in place when the events are published.
    auto r1 = subscription_->RegisterRtpMessageHandler(Counting<std::shared_ptr<pipeline::Payload>>(&rtp), "test");
    auto r2 = destination->RegisterNackObserver(Counting<protocol::rtp::Nack>(&nacks));
    auto r3 = destination->RegisterNewFrameObserver(Counting<protocol::rtp::NewFrame>(&frames));
    auto r4 = destination->RegisterKeyFrameRequestObserver(Counting<KeyFrameRequest>(&keyFrames));
    auto r5 = subscription_->RegisterSenderReportHandler(
        Counting<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>(&senderReports));
    auto r6 = subscription_->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        Counting<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>(&tmmbns));
    auto r7 =
        subscription_->RegisterByeHandler(Counting<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>(&byes));

    source->PublishRtpMessage(nullptr);
    source->PublishNack({1, {2}});
    source->PublishNewFrame({1, 2});
    rtcpSource.PublishSenderReport(nullptr);
    rtcpSource.PublishBye(nullptr);
    rtcpSource.PublishTavrinTemporaryMaximumMediaStreamBitRateNotification({});
    destination.reset();  // the registrations are the origin's own
    // Published on the subscription after the adapter is gone, yet it must still reach the
    // listener that was registered through that adapter on the origin.
    subscription_->PublishKeyFrameRequest({boost::none, 1});
    EXPECT_EQ(rtp, 1);
    EXPECT_EQ(nacks, 1);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(keyFrames, 1);
    EXPECT_EQ(senderReports, 1);
    EXPECT_EQ(byes, 1);
    EXPECT_EQ(tmmbns, 1);
    // Both adapters answer with the identifier of the stream itself and have none of their own.
    EXPECT_EQ(source->GetIdentifier(), origin_->GetStreamId());
    EXPECT_EQ(rtcpSource.GetIdentifier(), origin_->GetStreamId());
}

TEST_F(StreamAdapterTest, OriginAdaptersSurviveTheirOriginsTeardown) {
    auto source = adapterFactory_.CreateStreamOriginToRtpMessageSourceAdapter(origin_);
    StreamOriginToRtcpSourceOriginAdapter rtcpSource(origin_);
    StreamOriginToRtcpDestinationOriginAdapter destination(origin_);
    // Read now, since the origin is no longer there to ask when the identifiers are compared
    // below.
    const auto id = origin_->GetStreamId();
    int addedDisposed = 0;
    // The same counter serves two disposables: 0 while the origin holds the first, 1 once Close
    // disposes it, and 2 when a later one is added without an origin.
    rtcpSource.AddDisposable(services_.disposableFactory->CreateAnyDisposable([&] { ++addedDisposed; }));
    EXPECT_EQ(addedDisposed, 0) << "held by the origin";
    origin_->Close();
    EXPECT_EQ(addedDisposed, 1);

    // The fixture gives up all its handles, the subscriptions included, so that nothing here keeps
    // the origin alive. The NULL printed next confirms it is gone.
    subscription_.reset();
    other_.reset();
    origin_.reset();
    EXPECT_EQ(Printed(destination), "StreamOriginToRtcpDestinationOriginAdapter[streamOrigin_=NULL]");
    // This adapter prints the identifier it stored at construction, so its text stays the same
    // after the origin has gone, unlike that of the destination adapter.
    EXPECT_EQ(Printed(*source),
              "StreamOriginToRtpMessageSourceAdapter[streamId=" + std::to_string(id.GetValue()) + "]");
    EXPECT_EQ(source->GetIdentifier(), id);
    EXPECT_EQ(destination.GetIdentifier(), id);
    EXPECT_EQ(rtcpSource.GetIdentifier(), id);

    // Publications of a teardown race are dropped without a word.
    source->PublishRtpMessage(nullptr);
    source->PublishNack({1, {}});
    source->PublishNewFrame({1, 2});
    rtcpSource.PublishSenderReport(nullptr);
    rtcpSource.PublishBye(nullptr);
    rtcpSource.PublishTavrinTemporaryMaximumMediaStreamBitRateNotification({});

    // Both recorders start only after the publications above, so the counts below cover the late
    // registration and the late disposable alone.
    ExpectedDebugAssertions expected;
    const tavrin::test::CapturingLogSink log;
    int called = 0;
    // A section taken apart while its handshake completes registers its RTCP pipeline on a gone origin:
    // an empty registration and a warning, not an exception or a failed check.
    auto registration = destination.RegisterNackObserver(Counting<protocol::rtp::Nack>(&called));
    ASSERT_NE(registration, nullptr) << "an empty registration, not an exception";
    // The empty registration must also accept being disposed, as callers treat it like a real one.
    registration->Dispose();
    EXPECT_EQ(expected.Count(), 0U);
    size_t warnings = 0;
    for (const auto& line : log.Lines()) {
        // Matches level, channel and the exact text, so unrelated log lines do not count. Changing
        // the wording of the message in the adapter breaks this check.
        warnings += line.level == static_cast<int>(logging::LogLevel::Warn) && line.channel == "Stream" &&
                            line.message == "We should never not be able to lock the origin when register is called."
                        ? 1
                        : 0;
    }
    EXPECT_EQ(warnings, 1U);
    // With no origin left to own it, the disposable is disposed within the call. This path does
    // raise a debug assertion, while the registration above only logged, so the count goes from 0
    // to 1.
    rtcpSource.AddDisposable(services_.disposableFactory->CreateAnyDisposable([&] { ++addedDisposed; }));
    EXPECT_EQ(addedDisposed, 2) << "disposed before the call returned";
    EXPECT_EQ(expected.Count(), 1U);
}

TEST_F(StreamAdapterTest, SubscriptionAdaptersFeedBackIntoTheirOwnSubscription) {
    auto rtcpSource = adapterFactory_.CreateStreamSubscriptionToRtcpSourceSubscriptionAdapter(subscription_);
    StreamSubscriptionToRtpMessageDestinationAdapter rtpDestination(subscription_);
    StreamSubscriptionToRtcpDestinationSubscriptionAdapter rtcpDestination(subscription_);
    int resends = 0, otherResends = 0, originKeyFrames = 0, reports = 0, rtp = 0, tmmbrs = 0, byes = 0;
    // The same listener type is registered on both subscriptions. Only the first belongs to the
    // adapters under test, so the second shows whether resend requests leak to a sibling.
    auto r1 = rtpDestination.RegisterResendPacketRequestObserver(Counting<ResendPacketRequest>(&resends));
    auto r2 = other_->RegisterResendPacketRequestObserver(Counting<ResendPacketRequest>(&otherResends));
    // Listens on the origin, because a key frame request is passed up to the source of the stream
    // while a resend request is not.
    auto r3 = origin_->RegisterKeyFrameRequestObserver(Counting<KeyFrameRequest>(&originKeyFrames));
    auto r4 = rtcpDestination.RegisterReceiverReportHandler(Counting<protocol::rtcp::ReceiverReport>(&reports));
    auto r5 = rtpDestination.RegisterRtpMessageHandler(Counting<std::shared_ptr<pipeline::Payload>>(&rtp), "sender");
    auto r6 = rtcpDestination.RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        Counting<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>(&tmmbrs));
    auto r7 = rtcpDestination.RegisterByeHandler(
        Counting<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>(&byes));

    // Two different adapters publish a resend request into the same subscription, so its listener
    // counts 2 and the one on the other subscription stays at 0.
    rtcpSource->PublishResendPacketRequest({1, 2, 3});
    rtpDestination.PublishResendPacketRequest({1, 2, 4});
    rtcpSource->PublishKeyFrameRequest({boost::none, 2});
    rtcpSource->PublishReceiverReport({});
    rtcpSource->PublishTemporaryMaximumMediaStreamBitRate({});
    // These two start at the origin and come down through the subscription to listeners registered
    // through the adapters, the opposite direction to the requests above.
    origin_->PublishRtpMessage(nullptr);
    origin_->PublishBye(nullptr);
    EXPECT_EQ(resends, 2);
    EXPECT_EQ(otherResends, 0);
    EXPECT_EQ(originKeyFrames, 1);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(rtp, 1);
    EXPECT_EQ(tmmbrs, 1);
    EXPECT_EQ(byes, 1);
    EXPECT_EQ(rtcpSource->GetIdentifier(), subscription_->GetStreamId());
    EXPECT_EQ(rtcpSource->GetStreamSubscriptionId(), subscription_->GetStreamSubscriptionId());
    // The adapter wraps the text of the live subscription in its own name, so the expectation is
    // built from the subscription's current output.
    EXPECT_EQ(Printed(*rtcpSource),
              "StreamSubscriptionToRtcpSourceSubscriptionAdapter[" + Printed(*subscription_) + "]");
}

TEST_F(StreamAdapterTest, SubscriptionAdaptersSurviveTheirSubscriptionsTeardown) {
    auto rtcpSource = adapterFactory_.CreateStreamSubscriptionToRtcpSourceSubscriptionAdapter(subscription_);
    StreamSubscriptionToRtpMessageDestinationAdapter rtpDestination(subscription_);
    StreamSubscriptionToRtcpDestinationSubscriptionAdapter rtcpDestination(subscription_);
    // Both identifiers are copied before the reset. The adapters must answer with the same values
    // afterwards, so they cannot be asking the subscription.
    const auto streamId = subscription_->GetStreamId();
    const auto subscriptionId = subscription_->GetStreamSubscriptionId();
    // Only this subscription goes away. The origin and the other subscription remain, and the
    // adapters must not fall back on them.
    subscription_.reset();

    EXPECT_EQ(Printed(*rtcpSource), "StreamSubscriptionToRtcpSourceSubscriptionAdapter[[Expired]]");
    EXPECT_EQ(rtcpSource->GetIdentifier(), streamId);
    EXPECT_EQ(rtcpDestination.GetIdentifier(), streamId);
    EXPECT_EQ(rtcpSource->GetStreamSubscriptionId(), subscriptionId);
    // None of these calls may throw or crash without a subscription; default-constructed events
    // are enough because nobody receives them.
    rtcpSource->PublishReceiverReport({});
    rtcpSource->PublishKeyFrameRequest({});
    rtcpSource->PublishResendPacketRequest({});
    rtcpSource->PublishTemporaryMaximumMediaStreamBitRate({});
    rtpDestination.PublishResendPacketRequest({});
    int disposed = 0;
    rtcpSource->AddDisposable(services_.disposableFactory->CreateAnyDisposable([&] { ++disposed; }));
    // Disposed immediately for lack of an owner, so a resource handed over late is not leaked.
    EXPECT_EQ(disposed, 1);

    // Starts after the publications and the late disposable, so only the registrations below are
    // counted.
    ExpectedDebugAssertions expected;
    int calls = 0;
    // Collects the handles so that they can be checked together and their number compared with the
    // number of assertions.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations;
    registrations.push_back(rtcpDestination.RegisterSenderReportHandler(
        Counting<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>(&calls)));
    registrations.push_back(rtcpDestination.RegisterByeHandler(
        Counting<std::shared_ptr<protocol::rtcp::parsing::RtcpGoodbyePacket>>(&calls)));
    registrations.push_back(
        rtcpDestination.RegisterReceiverReportHandler(Counting<protocol::rtcp::ReceiverReport>(&calls)));
    registrations.push_back(rtcpDestination.RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        Counting<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>(&calls)));
    registrations.push_back(rtcpDestination.RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        Counting<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>(&calls)));
    registrations.push_back(
        rtpDestination.RegisterRtpMessageHandler(Counting<std::shared_ptr<pipeline::Payload>>(&calls), "x"));
    registrations.push_back(rtpDestination.RegisterResendPacketRequestObserver(Counting<ResendPacketRequest>(&calls)));
    for (const auto& registration : registrations) {
        EXPECT_NE(registration, nullptr);
    }
    // Each of the seven late registrations must raise exactly one debug assertion. The origin's
    // destination adapter behaves differently: in its teardown test a late registration raises
    // none and logs a warning.
    EXPECT_EQ(expected.Count(), registrations.size());
}

TEST_F(StreamAdapterTest, AnRtpMessageSourceNeedsALiveOrigin) {
    // A missing origin is refused when the adapter is created, unlike an origin that disappears
    // later, which the adapter tolerates.
    EXPECT_THROW(adapterFactory_.CreateStreamOriginToRtpMessageSourceAdapter(nullptr), system::TavrinException);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
