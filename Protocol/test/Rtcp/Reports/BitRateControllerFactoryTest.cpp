// The three controller kinds built from real session descriptions: the receivers' feedback reaches
// the controller through the real calculation event, parameters come from x-bitrate-strategy lines,
// and the whole control goes away with the controller.
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Rtcp/BitRateControllerFactory.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpObjectFactory.h"

#include "BitRateFeedbackTestDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using bitrate::BitRateSource;
using std::chrono::milliseconds;

// The controller and the hand-made reports share this media SSRC, so the feedback refers to the
// stream being controlled.
constexpr uint32_t kSsrc = 0x7000;

// Keeps every change in call order without merging repeats, so back() is the latest decision and
// an empty list means that the controller never spoke.
class RecordingHandler final : public bitrate::IBitRateControllerEventHandler {
public:
    void HandleBitRateChange(const BitRateSource& source, uint64_t bitsPerSecond) override {
        changes.emplace_back(source, bitsPerSecond);
    }
    std::vector<std::pair<BitRateSource, uint64_t>> changes;
};

// A complete set of controls: all four values are filled in, because one unset value makes
// creation throw. The 300000 bps reported later lies below the initial 1000000 and above the
// minimum 100000, so following it is a real decrease that the lower bound doesn't cut off.
bitrate::BitRateControlsType Controls() {
    bitrate::BitRateControlsType controls;
    controls.MaximumBitRateInBps = system::BitsPerSecond(2000000);
    controls.InitialBitRateInBps = system::BitsPerSecond(1000000);
    controls.MinimumBitRateInBps = system::BitsPerSecond(100000);
    controls.TargetBandwidthUtilizationPercentage = 80;
    return controls;
}

// One receiver's feedback for kSsrc. Current and average round-trip time are both 40 ms, so the
// delay shows no rise and the available bandwidth is the only figure that a caller varies.
ReceiverReport BitRateControllerFactoryReport(uint32_t sender, uint64_t availableBandwidth) {
    ReceiverReport report;
    report.subscriptionStreamId = 1;
    report.senderSsrc = sender;
    report.mediaSsrc = kSsrc;
    ReceiverReportRoundTripTimeStatistics statistics;
    statistics.roundTripTime = milliseconds(40);
    statistics.roundTripTimeAverage = milliseconds(40);
    report.roundTripTimeStatistics = statistics;
    report.availableBandwidth = availableBandwidth;
    return report;
}

class BitRateControllerFactoryTest : public ::testing::Test {
protected:
    // Parses a minimal session with one video section and returns that section. The optional lines
    // must bring their own CRLF, since they are pasted into the text as they are. The parsed
    // session stays in sdp_ until the next call.
    std::shared_ptr<sdp::SdpMedia> Media(const std::string& mediaLines, const std::string& sessionLines = "") {
        // Built on the first call and reused by later tests, which works because its inputs,
        // disposableFactory_ included, don't belong to a single test instance.
        static const sdp::SdpObjectFactory factory(
            std::make_shared<const sdp::SdpBuilderFactory>(disposableFactory_),
            std::make_shared<const sdp::SdpMediaBuilderFactory>(disposableFactory_),
            std::make_shared<const sdp::SdpLineFactory>(),
            std::make_shared<logging::Logger>("BitRateFactoryTest", boost::none, false));
        // Position decides the level of an attribute in SDP: sessionLines land before the m= line
        // and apply to the session, mediaLines follow the rtpmap and belong to the video section.
        const std::string text = "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n" + sessionLines +
                                 "m=video 9 UDP/TLS/RTP/SAVPF 96\r\nc=IN IP4 0.0.0.0\r\na=rtpmap:96 VP8/90000\r\n" +
                                 mediaLines;
        // EXPECT instead of ASSERT, because gtest's fatal assertions can't be used in a function
        // that returns a value. The null check below covers a parse that left no session.
        EXPECT_TRUE(factory.GetStringReaderWriter()->TryFromString(text, &sdp_)) << text;
        return sdp_ == nullptr ? nullptr : sdp_->GetSdpMedias().at(0);
    }

    static inline const std::shared_ptr<disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<disposable::DisposableFactory>();
    // Shared with the factory, so the test moves the controllers' time by hand and needs no real
    // waiting.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_ =
        std::make_shared<event::EventHandlerFactory>(disposableFactory_);
    std::shared_ptr<observable::ObservableFactory> observableFactory_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposableFactory_), disposableFactory_);
    std::shared_ptr<test::FakeOrigin> origin_ = std::make_shared<test::FakeOrigin>();
    std::shared_ptr<test::FakeNotifier> notifier_ = std::make_shared<test::FakeNotifier>(observableFactory_);
    std::shared_ptr<RecordingHandler> handler_ = std::make_shared<RecordingHandler>();
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Stream", 5u, true);
    // Members initialise in declaration order, so this has to stay below the clock, the event
    // handler factory and the notifier that it receives.
    BitRateControllerFactory factory_{clock_, disposableFactory_, eventHandlerFactory_, notifier_};
    std::shared_ptr<sdp::Sdp> sdp_;
};

// Runs one scenario against each creation method: subscribe, follow a lower bandwidth, then
// unsubscribe when the controller is released.
TEST_F(BitRateControllerFactoryTest, EachKindFollowsTheReceiversAndEndsWithItsController) {
    using Create = std::shared_ptr<disposable::IWrappableInDisposable> (BitRateControllerFactory::*)(
        const std::shared_ptr<sdp::SdpMedia>&, const rtp::parsing::RtpSsrc&, const bitrate::BitRateControlsType&,
        const std::shared_ptr<IRtcpDestinationOrigin>&, const std::shared_ptr<bitrate::IBitRateControllerEventHandler>&,
        const std::shared_ptr<logging::Logger>&) const;
    // The three methods share one signature, so a member pointer can select them. The strings only
    // label failures.
    const std::vector<std::pair<const char*, Create>> kinds = {
        {"relay", &BitRateControllerFactory::CreateBitRateControllerForRelay},
        {"origin", &BitRateControllerFactory::CreateBitRateControllerForOrigin},
        {"mbr", &BitRateControllerFactory::CreateBitRateControllerForMbr},
    };
    for (const auto& kind : kinds) {
        // The handler is shared by all kinds. Without clearing it, the 300000 left by the previous
        // kind could satisfy the checks for this one.
        handler_->changes.clear();
        auto controller =
            (factory_.*kind.second)(Media(""), rtp::parsing::RtpSsrc(kSsrc), Controls(), origin_, handler_, logger_);
        ASSERT_NE(controller, nullptr) << kind.first;
        // The origin is shared too, so exactly one listener also shows that the previous kind's
        // subscription is gone.
        EXPECT_EQ(origin_->reports->GetListenerCount(), 1u) << kind.first;
        // Reports every 500 ms: the time-throttling strategy lets a decrease through once its interval passed.
        for (int i = 0; i < 20; ++i) {
            // Time moves before each report, so consecutive reports are 500 ms apart and the 20
            // rounds cover 10 seconds.
            clock_->Advance(milliseconds(500));
            origin_->reports->Trigger(BitRateControllerFactoryReport(1, 300000));
        }
        // Fatal, because back() on an empty vector is undefined behaviour.
        ASSERT_FALSE(handler_->changes.empty()) << kind.first;
        // Only the final value is fixed, so the number of steps on the way down is left open. The
        // expected rate is the reported bandwidth itself, not 80 percent of it, which would be
        // 240000.
        EXPECT_EQ(handler_->changes.back().second, 300000u) << kind.first;
        EXPECT_EQ(handler_->changes.back().first, BitRateSource::AvailableBandwidth) << kind.first;

        // The test holds its only reference here. Both listener counts must then drop to zero,
        // which shows that releasing the controller ends its subscriptions without a separate
        // call.
        controller.reset();
        EXPECT_EQ(origin_->reports->GetListenerCount(), 0u) << kind.first << ": nothing keeps the event alive";
        EXPECT_EQ(origin_->tmmbrs->GetListenerCount(), 0u) << kind.first;
    }
}

// Three of the four values are set, so a single gap is enough for the refusal.
TEST_F(BitRateControllerFactoryTest, ControlsWithAnUnsetValueAreRefused) {
    auto controls = Controls();
    controls.TargetBandwidthUtilizationPercentage = boost::none;
    try {
        factory_.CreateBitRateControllerForRelay(Media(""), rtp::parsing::RtpSsrc(kSsrc), controls, origin_, handler_,
                                                 logger_);
        // Reached only when creation returns normally, which would otherwise let the test pass
        // without an exception.
        ADD_FAILURE();
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("All values of BitRateControlsType should be initialized."),
                  std::string::npos);
    }
    // The refusal must not leave a subscription behind on the origin.
    EXPECT_EQ(origin_->reports->GetListenerCount(), 0u) << "nothing was built";
}

// Puts one strategy line at session level and one at media level, and expects the rejected
// parameters of both in a single log message while creation still succeeds.
TEST_F(BitRateControllerFactoryTest, UnreadableValuesAreReportedAndTheDefaultsStand) {
    // Has to exist before the controller is created, since the message is logged during creation.
    tavrin::test::CapturingLogSink sink;
    const auto controller = factory_.CreateBitRateControllerForRelay(
        Media("a=x-bitrate-strategy:time-throttling min-interval-up=soon;colour=blue\r\n",
              "a=x-bitrate-strategy:excessive-round-trip-time nothing=1\r\n"),
        rtp::parsing::RtpSsrc(kSsrc), Controls(), origin_, handler_, logger_);
    ASSERT_NE(controller, nullptr);
    // The checks in the loop run only for a matching line, so this flag turns a missing message
    // into a failure.
    bool found = false;
    for (const auto& line : sink.Lines()) {
        if (line.message.find("Some bit rate control parameters were unable to be parsed: ") != std::string::npos) {
            found = true;
            // Strategies appear in a fixed order, and one without rejected parameters still prints
            // empty brackets, as RealTimeBrCapacity does here.
            EXPECT_NE(line.message.find("ExcessiveBitRoundTripTime[nothing=1], RealTimeBrCapacity[], "
                                        "TimeThrottling["),
                      std::string::npos)
                << line.message;
            // The two time-throttling leftovers are searched for separately, so their order inside
            // the brackets doesn't matter.
            EXPECT_NE(line.message.find("min-interval-up=soon"), std::string::npos) << line.message;
            EXPECT_NE(line.message.find("colour=blue"), std::string::npos) << line.message;
            EXPECT_NE(line.message.find("], AllStategies[]"), std::string::npos) << line.message;
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
