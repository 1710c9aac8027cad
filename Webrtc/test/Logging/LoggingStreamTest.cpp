/*
 * Checks the decorators that log the operations of stream origins and subscriptions: when the
 * factories add them, which lines they write and how long they relay events. The first test lets
 * the factories decide by switching the global debug flag; the others leave the flag alone and
 * wrap a plain stream directly. Calls on a decorator or on a sibling subscription pass through the
 * wrapped origin, while the capturing sink collects the log. LinesOf then picks out the lines of
 * one decorator, so that several can share the sink.
 */
#include "Common/Logging/ChannelLevelFilter.h"
#include "Common/Logging/LoggingConfigurationProvider.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ThreadingTestServices.h"
#include "LoggingStreamOrigin.h"
#include "LoggingStreamSubscription.h"
#include "Pipeline/PayloadBuilder.h"
#include "Webrtc/ThreadDispatchedStreamFactory.h"
#include "WebrtcTest/FakeSwitchingStreamStrategy.h"
#include "WebrtcTest/StreamTestServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Debug logging switched on for the decorators made while it lives.
class DebugLoggingEnabled {
public:
    // The exchange sets the flag and keeps its former value in one step; the destructor puts that
    // value back, so a test that ends early on a failed assertion does not leave the flag on for
    // later tests.
    DebugLoggingEnabled() : was_(logging::LoggingConfigurationProvider::debugLoggingEnabled.exchange(true)) {}
    ~DebugLoggingEnabled() { logging::LoggingConfigurationProvider::debugLoggingEnabled.store(was_); }

private:
    bool was_;
};

std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// Shares one sink and one set of stream services per test. The sink is declared first, so it is
// built before the services and destroyed after them.
class LoggingStreamTest : public ::testing::Test {
protected:
    // The lines of one decorator, told apart by its address (the wrapped stream's state in its
    // printed form changes).
    std::vector<std::string> LinesOf(const system::IPrintable& decorator) const {
        std::vector<std::string> lines;
        const std::string full = Printed(decorator);
        // Keeps the part before the wrapped stream, such as "LoggingStreamOrigin[this=...", which
        // holds the address and stays the same while the stream's state changes. If there is no ",
        // Stream=" the whole printed form is used.
        const std::string printed = full.substr(0, full.find(", Stream="));
        for (const auto& line : sink_.Lines()) {
            if (line.message.find(printed) != std::string::npos) {
                lines.push_back(line.message);
            }
        }
        return lines;
    }

    tavrin::test::CapturingLogSink sink_;
    StreamTestServices services_;
};

TEST_F(LoggingStreamTest, FactoriesAddLoggingDecoratorsOnlyWhileDebugLoggingIsEnabled) {
    tavrin::test::ThreadingTestServices threading;
    const auto dispatcher = std::make_shared<threading::ThreadsafeDispatcher>(
        threading.dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            10, "LoggingTest", threading::ProducerConsumerOverflowPolicy::Fail, false));
    ThreadDispatchedStreamFactory threadDispatchedFactory(services_.subscriptionFactory, services_.eventHandlerFactory,
                                                          services_.disposableFactory);
    // Made before the flag is switched on, so this origin must come back undecorated; it is
    // wrapped again further down.
    auto plain = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    EXPECT_EQ(std::dynamic_pointer_cast<LoggingStreamOrigin>(plain), nullptr);
    DebugLoggingEnabled enabled;
    auto origin = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    auto subscription = services_.streamFactory->CreateStreamSubscription(origin);
    EXPECT_NE(std::dynamic_pointer_cast<LoggingStreamOrigin>(origin), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<LoggingStreamSubscription>(subscription), nullptr);
    // The stream given here is still the undecorated one, yet the result is logged: the flag
    // counts at the time the new wrapper is made. The logging decorator is the outermost layer,
    // around the dispatching one.
    auto dispatchedOrigin =
        threadDispatchedFactory.CreateThreadDispatchedStreamOrigin(plain, dispatcher, services_.logger);
    EXPECT_THAT(Printed(*dispatchedOrigin), StartsWith("LoggingStreamOrigin[this="));
    EXPECT_THAT(Printed(*dispatchedOrigin), HasSubstr(", Stream=ThreadDispatchedStreamOrigin[Stream=StreamOrigin["));
    // Three brackets close the three nested printed forms: the plain origin, the dispatching
    // origin and the logging decorator.
    EXPECT_THAT(Printed(*dispatchedOrigin), EndsWith("]]]"));
    auto switching = services_.streamFactory->CreateSwitchingStreamOrigin(
        std::make_shared<FakeSwitchingStreamStrategy>(services_.eventHandlerFactory), services_.logger, boost::none);
    // A switching origin prints as itself even with the flag on, as this factory method adds no
    // logging decorator.
    EXPECT_THAT(Printed(*switching), StartsWith("SwitchingStream["));
    // Making a subscription from the origin has added no line that names it, so the Created line
    // stands alone.
    EXPECT_EQ(LinesOf(*origin).size(), 1U);
    EXPECT_THAT(LinesOf(*origin)[0], StartsWith("Created [LoggingStreamOrigin[this="));
    EXPECT_EQ(origin->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none)->GetStreamId(),
              origin->GetStreamId());
}

// Covers the once-per-operation rule: two rounds of the same calls must give one line per
// operation, while the calls themselves still go through both times.
TEST_F(LoggingStreamTest, OriginLogsTheFirstCallOfEachOperationOnceAndRelaysAfterItsLine) {
    auto plain = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    auto subscription = services_.streamFactory->CreateStreamSubscription(plain);
    auto decorator =
        LoggingStreamOrigin::CreateLoggingStreamOrigin(services_.subscriptionFactory, plain, services_.logger,
                                                       services_.eventHandlerFactory, services_.disposableFactory);
    std::vector<std::string> seenByListener;
    auto registration = decorator->RegisterBitRateOverrideObserver([&](const protocol::bitrate::BitRateOverride&) {
        seenByListener = LinesOf(*decorator);
        return true;
    });
    // Counts deliveries at a subscription of the wrapped origin. Reaching 2 shows that the second
    // round is still passed on although it writes no further line.
    int rtp = 0;
    auto counting = subscription->RegisterRtpMessageHandler(
        [&](const std::shared_ptr<pipeline::Payload>&) {
            ++rtp;
            return true;
        },
        "test");

    for (int round = 0; round < 2; ++round) {
        decorator->PublishRtpMessage(pipeline::PayloadBuilder().WithSequenceNumber(7).BuildPayload());
        decorator->PublishSenderReport(nullptr);
        decorator->PublishBye(nullptr);
        decorator->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification({});
        decorator->PublishNack({1, {2}});
        decorator->PublishNewFrame({1, 2});
        decorator->PublishTemporaryMaximumMediaStreamBitRate({});
        decorator->PublishBitRateOverride({});
        // These two go in at the subscription and travel back to the origin, so the decorator sees
        // them as incoming events and not as calls of its own.
        subscription->PublishKeyFrameRequest({boost::none, 1});
        subscription->PublishReceiverReport({});
        // The mute state, like the SDP below, differs between the rounds, so the second call
        // carries a real change and still must not add a line.
        decorator->SetMuteState(round == 0 ? StreamMuteState::kMuted : StreamMuteState::kUnmuted);
        decorator->PublishStreamDataStateChange(StreamDataState::kData);
        decorator->SetSdp(services_.AudioSdp(round == 0 ? 0 : 5));
    }
    EXPECT_EQ(rtp, 2);
    const auto lines = LinesOf(*decorator);
    // A round makes 13 calls, but one call can give two lines: PublishNack is logged as
    // PublishNack and again as HandleNack when the event comes back from the wrapped origin.
    EXPECT_EQ(lines.size(), 19U) << "the Created line and one line for each of the 18 operations";
    auto lineOf = [&](const std::string& operation) {
        for (const auto& line : lines) {
            // The brackets end the decorator's printed form, so the operation is matched only
            // where its name begins. The first hit is returned; no hit gives an empty string,
            // which fails the matchers below.
            if (line.find("]]: " + operation) != std::string::npos) {
                return line;
            }
        }
        return std::string();
    };
    EXPECT_THAT(lineOf("PublishRtpMessage"), StartsWith("On thread ["));
    EXPECT_THAT(lineOf("PublishRtpMessage"), HasSubstr("PublishRtpMessage [Payload[Type="));
    // The line ends at the name here, without the argument; the matching HandleNack line does
    // print its content.
    EXPECT_THAT(lineOf("PublishNack"), EndsWith("PublishNack"));
    EXPECT_THAT(lineOf("PublishNewFrame"), EndsWith("PublishNewFrame"));
    EXPECT_THAT(lineOf("HandleNack"), EndsWith("HandleNack [Nack[MediaSsrc=1, PacketIdentifiers=2]]"));
    EXPECT_THAT(lineOf("HandleBitRateOverride"),
                EndsWith("HandleBitRateOverride [BitRateOverride[BitsPerSecond=N/A]]"));
    EXPECT_THAT(lineOf("HandleStreamStateChange"), EndsWith("HandleStreamStateChange [kGathering]"));
    bool listenerSawItsLine = false;
    for (const auto& line : seenByListener) {
        listenerSawItsLine = listenerSawItsLine || line.find("HandleBitRateOverride [") != std::string::npos;
    }
    EXPECT_TRUE(listenerSawItsLine) << "the listener runs after the line";
}

// The once-only mark is spent by the call itself, not by a line that reaches the log. Lowering the
// level later therefore does not bring back the line of an operation already called.
TEST_F(LoggingStreamTest, AFirstCallWhileDebugIsFilteredUsesUpItsLine) {
    auto plain = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    auto decorator =
        LoggingStreamOrigin::CreateLoggingStreamOrigin(services_.subscriptionFactory, plain, services_.logger,
                                                       services_.eventHandlerFactory, services_.disposableFactory);
    // The decorator is made before this, so the filter affects just the first PublishNewFrame. It
    // is installed through a static call and must be uninstalled again, or it would stay in force
    // beyond this test.
    logging::ChannelLevelFilter::Install({}, logging::LogLevel::Info);
    decorator->PublishNewFrame({1, 2});
    logging::ChannelLevelFilter::Uninstall();
    decorator->PublishNewFrame({1, 2});
    for (const auto& line : LinesOf(*decorator)) {
        EXPECT_THAT(line, Not(HasSubstr("PublishNewFrame")));
    }
}

// Closing means different things for the two decorators: the origin's stops passing events to its
// observers, the subscription's goes on. Both wrap the same plain origin, so one request from a
// third subscription reaches both.
TEST_F(LoggingStreamTest, OriginStopsRelayingAtCloseAndSubscriptionDoesNot) {
    auto plain = services_.streamFactory->CreateStreamOrigin(services_.AudioSdp());
    auto wrapped = services_.streamFactory->CreateStreamSubscription(plain);
    auto other = services_.streamFactory->CreateStreamSubscription(plain);
    auto originDecorator =
        LoggingStreamOrigin::CreateLoggingStreamOrigin(services_.subscriptionFactory, plain, services_.logger,
                                                       services_.eventHandlerFactory, services_.disposableFactory);
    auto subscriptionDecorator = LoggingStreamSubscription::CreateLoggingStreamSubscription(
        services_.subscriptionFactory, wrapped, services_.logger, services_.eventHandlerFactory,
        services_.disposableFactory);
    int originHeard = 0, subscriptionHeard = 0;
    auto r1 = originDecorator->RegisterKeyFrameRequestObserver([&](const protocol::rtcp::KeyFrameRequest&) {
        ++originHeard;
        return true;
    });
    auto r2 = subscriptionDecorator->RegisterKeyFrameRequestObserver([&](const protocol::rtcp::KeyFrameRequest&) {
        ++subscriptionHeard;
        return true;
    });
    // The same request is sent before and after the two Close calls. The origin's observer hears
    // the first alone, giving 1, and the subscription's hears both, giving 2.
    other->PublishKeyFrameRequest({boost::none, 1});
    originDecorator->Close();
    subscriptionDecorator->Close();
    other->PublishKeyFrameRequest({boost::none, 1});
    EXPECT_EQ(originHeard, 1);
    EXPECT_EQ(subscriptionHeard, 2);

    // A receiver report in each direction gives a line of its own.
    subscriptionDecorator->PublishReceiverReport({});
    // The report published on the subscription goes to the plain origin and comes back to the
    // decorator as an event, hence one Publish and one Handle line from a single call.
    const auto lines = LinesOf(*subscriptionDecorator);
    int publish = 0, handle = 0;
    for (const auto& line : lines) {
        publish += line.find("]: PublishReceiverReport [ReceiverReport[") != std::string::npos ? 1 : 0;
        handle += line.find("]: HandleReceiverReport [ReceiverReport[") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(publish, 1);
    EXPECT_EQ(handle, 1);

    // Made after Close on purpose: a subscription created from the closed decorator must still
    // receive media.
    auto further = subscriptionDecorator->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
    int furtherRtp = 0;
    auto r3 = further->RegisterRtpMessageHandler(
        [&](const std::shared_ptr<pipeline::Payload>&) {
            ++furtherRtp;
            return true;
        },
        "test");
    // The handler counts calls without reading the payload, so null is enough.
    plain->PublishRtpMessage(nullptr);
    EXPECT_EQ(furtherRtp, 1) << "made on the decorator, which still relays";
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
