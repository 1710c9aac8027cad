/*
 * Tests a switching stream: an origin that gets its media events, state and description from a
 * strategy object. The fixture builds the stream over a fake strategy and looks at it through both
 * its origin and its subscription interface. Events raised on the fake must come out at handlers
 * registered on the stream, and calls made on the stream must show up in the fake's records.
 * Packets cannot be pushed in from outside, and a subscriber gets a further stream over a clone of
 * the strategy, with a lifetime of its own.
 */
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Pipeline/PayloadBuilder.h"
#include "WebrtcTest/FakeSwitchingStreamStrategy.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <boost/uuid/uuid_generators.hpp>

#include <sstream>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using ::testing::HasSubstr;

class SwitchingStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        strategy_ = std::make_shared<FakeSwitchingStreamStrategy>(services_.eventHandlerFactory);
        origin_ = services_.streamFactory->CreateSwitchingStreamOrigin(strategy_, services_.logger, boost::none);
        // Second view of the same object, not a second stream. The cast gives null if the stream
        // lacks the interface, which the first test asserts before using it.
        subscription_ = std::dynamic_pointer_cast<IStreamSubscription>(origin_);
    }

    // Each call makes a new queue with room for 10 pieces of work; under the Fail policy a full
    // queue refuses further work.
    std::shared_ptr<threading::ThreadsafeDispatcher> Dispatcher() {
        return std::make_shared<threading::ThreadsafeDispatcher>(
            threading_.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
                10, "SwitchingTest", threading::ProducerConsumerOverflowPolicy::Fail, false));
    }

    // Members go in reverse order, so the services and their factories outlive the strategy and
    // the stream declared below them.
    tavrin::test::ThreadingTestServices threading_;
    StreamTestServices services_;
    std::shared_ptr<FakeSwitchingStreamStrategy> strategy_;
    std::shared_ptr<IStreamOrigin> origin_;
    std::shared_ptr<IStreamSubscription> subscription_;
};

TEST_F(SwitchingStreamTest, OutputEventsComeFromTheStrategyAndOutlastSwitches) {
    ASSERT_NE(subscription_, nullptr);
    // The strategy refers to its output weakly, so the back reference does not keep the stream
    // alive.
    EXPECT_EQ(strategy_->controlledOutput.lock(), origin_) << "the strategy's bit-rate control is attached";
    int rtp = 0;
    std::vector<StreamStateType> states;
    auto r1 = subscription_->RegisterRtpMessageHandler(
        [&](const std::shared_ptr<pipeline::Payload>&) {
            ++rtp;
            return true;
        },
        "test");
    auto r2 = origin_->RegisterOnStateChangeHandler([&](const StreamStateType& state) {
        states.push_back(state);
        return true;
    });
    strategy_->RaiseRtpMessage(nullptr);  // from one input
    strategy_->RaiseRtpMessage(nullptr);  // and after a switch, from another
    strategy_->RaiseState(StreamStateType::kGathering);
    // One registration hears both messages, so a switch of inputs does not ask the listener to
    // register again.
    EXPECT_EQ(rtp, 2);
    EXPECT_EQ(states, std::vector<StreamStateType>{StreamStateType::kGathering});
    // The state read from the stream follows the last one the strategy raised.
    EXPECT_EQ(origin_->GetState(), StreamStateType::kGathering);

    origin_->SetMuteState(StreamMuteState::kMuted);
    EXPECT_EQ(strategy_->mute, StreamMuteState::kMuted);
    origin_->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification({});
    EXPECT_EQ(strategy_->processed.size(), 1U);
}

TEST_F(SwitchingStreamTest, KeyFrameRequestsAskTheStrategyFirstAndFeedbackStaysOwn) {
    int keyFramesSeenAfterStrategy = 0, resends = 0, reports = 0;
    auto r1 = origin_->RegisterKeyFrameRequestObserver([&](const protocol::rtcp::KeyFrameRequest&) {
        // Adds the strategy's own count as it stands when the observer runs. If the strategy was
        // asked first it is already 1 and the sum becomes 1; had the observer run first, it would
        // add 0.
        keyFramesSeenAfterStrategy += strategy_->keyFrameRequests;
        return true;
    });
    subscription_->PublishKeyFrameRequest({boost::none, 5});
    EXPECT_EQ(keyFramesSeenAfterStrategy, 1);
    auto r2 = subscription_->RegisterResendPacketRequestObserver([&](const protocol::rtp::ResendPacketRequest&) {
        ++resends;
        return true;
    });
    auto r3 = origin_->RegisterReceiverReportHandler([&](const protocol::rtcp::ReceiverReport&) {
        ++reports;
        return true;
    });
    // Resend requests and receiver reports go straight to the observers registered on this stream,
    // one call each.
    subscription_->PublishResendPacketRequest({});
    subscription_->PublishReceiverReport({});
    EXPECT_EQ(resends, 1);
    EXPECT_EQ(reports, 1);

    // Only the registration itself is tested: it must exist and must be droppable while the stream
    // lives.
    auto nack = origin_->RegisterNackObserver([](const protocol::rtp::Nack&) { return true; });
    ASSERT_NE(nack, nullptr);
    nack.reset();
}

TEST_F(SwitchingStreamTest, PacketsCannotBePublishedIntoIt) {
    EXPECT_THROW(origin_->SetSdp(services_.AudioSdp()), system::TavrinException);
    EXPECT_THROW(origin_->PublishRtpMessage(nullptr), system::TavrinException);
    EXPECT_THROW(origin_->PublishSenderReport(nullptr), system::TavrinException);
    EXPECT_THROW(origin_->PublishBye(nullptr), system::TavrinException);
    EXPECT_THROW(origin_->PublishNack({}), system::TavrinException);
    EXPECT_THROW(origin_->PublishNewFrame({}), system::TavrinException);
    // The refused SetSdp left no trace: the description is still the strategy's.
    EXPECT_EQ(origin_->GetSdp(), strategy_->sdp);

    std::ostringstream printed;
    origin_->Print(&printed);
    // No state was raised here, so this is the state a new stream starts with. The id can be fixed
    // in the text because gtest builds a new fixture, with new services, for each test.
    EXPECT_EQ(printed.str(), "SwitchingStream[StreamId=1, StreamState=kComplete]");
}

TEST_F(SwitchingStreamTest, SubscribersGetASwitchingStreamOfTheirOwnOverAClone) {
    const auto mediaStreamId = boost::uuids::random_generator()();
    const auto dispatcher = Dispatcher();
    // Caught by hand, since the refusals share one exception type and only the message tells which
    // precondition failed.
    try {
        services_.streamManager->SubscribeToStream(origin_);
        ADD_FAILURE() << "subscribed without a media stream id";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), HasSubstr("without a media stream id"));
    }
    try {
        origin_->CreateStreamSubscription(boost::none, mediaStreamId, boost::none, boost::none);
        ADD_FAILURE() << "subscribed without a dispatcher";
    } catch (const system::TavrinException& exception) {
        EXPECT_THAT(exception.what(), HasSubstr("without a threadsafe dispatcher"));
    }
    // Differs from the accepted call below in the logger and the description; the missing logger
    // is what is refused.
    EXPECT_THROW(origin_->CreateStreamSubscription(boost::none, mediaStreamId, dispatcher, boost::none),
                 system::TavrinException);

    // Must be in place before the call, which reports the description it was given but does not
    // use.
    tavrin::test::ExpectedDebugAssertions expected;
    auto own = origin_->CreateStreamSubscription(services_.logger, mediaStreamId, dispatcher, services_.AudioSdp());
    EXPECT_EQ(expected.Count(), 1U) << "the ignored description is reported";
    // Three attempts were refused above, so a count of 1 also shows that a refused subscription
    // leaves no clone behind.
    ASSERT_EQ(strategy_->clones.size(), 1U);
    EXPECT_EQ(strategy_->clones[0]->clonedFor, mediaStreamId);
    // Exact ids also show how many ids are drawn; a refused attempt that used one up would shift
    // them.
    EXPECT_EQ(own->GetStreamId().GetValue(), 3U);
    EXPECT_EQ(own->GetStreamSubscriptionId().GetValue(), 4U);

    origin_->Close();
    EXPECT_EQ(strategy_->closes, 1);
    EXPECT_EQ(strategy_->clones[0]->closes, 0) << "each stream owns its own strategy";
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
