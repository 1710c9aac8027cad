// The notification generator's decorator: the wrapped generator sees every notification first, and
// the target bit rate, reason and source of the decorator's SSRC become points of its three series.
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Rtcp/StatisticsUpdatingTmmbnPacketGeneratorDecorator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using Reason = parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
using bitrate::BitRateSource;

// Records the notifications it gets, and how many points the target series held at that moment.
class RecordingGenerator final : public ITemporaryMaximumMediaStreamBitRateNotificationPacketGenerator {
public:
    // The callback is run during each notification, which lets the fake look at the registry at
    // the moment the decorator calls it.
    explicit RecordingGenerator(std::function<size_t()> pointsNow) : pointsNow_(std::move(pointsNow)) {}
    void OnTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) override {
        notifications.push_back(notification);
        // Each notification adds one entry here and one to notifications, so equal indexes belong
        // together. A 0 for the first call shows that the decorator had not yet added its point.
        pointsSeen.push_back(pointsNow_());
    }
    // Counts the call and reports success without touching the output packet, so a caller sees
    // only that the request was passed on and its result returned.
    bool TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(
        const std::shared_ptr<parsing::RtcpSenderReportPacket>&,
        std::shared_ptr<parsing::IRtcpTransportLayerFeedbackPacket>*) override {
        ++generated;
        return true;
    }
    std::vector<TavrinTemporaryMaximumMediaStreamBitRateNotification> notifications;
    std::vector<size_t> pointsSeen;
    int generated = 0;

private:
    const std::function<size_t()> pointsNow_;
};

// Puts the decorator on a real registry, point factory and builder factory, with a clock the test
// moves by hand. Only the wrapped generator is a fake. The tests therefore read back what was
// stored, not which calls were made.
class TmmbnDecoratorTest : public ::testing::Test {
protected:
    // The points of the series "Outgoing/<ssrc>"/name, as text (integers in decimal).
    std::vector<std::string> Points(uint32_t ssrc, const std::string& name) const {
        std::shared_ptr<statistics::ITimeSeries> series;
        std::vector<std::string> points;
        // A series that does not exist gives the same empty result as one without points. The
        // tests use this both for an SSRC that was never recorded and for series that have been
        // removed.
        if (!registry->TryGetTimeSeries(statistics::TimeSeriesLookupKey("Outgoing/" + std::to_string(ssrc), name),
                                        &series)) {
            return points;
        }
        series->VisitPoints(
            [&](const statistics::Point& point, statistics::StatisticsVisitOptions) {
                const auto& value = point.GetValue();
                // Strings are copied out and everything else is read as an integer, which fits the
                // three series used here: the rate is a number, the reason and the source are
                // texts.
                points.push_back(value.GetValueType() == statistics::ValueType::STRING
                                     ? std::string(value.GetString())
                                     : std::to_string(value.GetInteger()));
            },
            statistics::StatisticsVisitOptions());
        return points;
    }
    // Outgoing here has to agree with the "Outgoing/" prefix that Points looks up. With another
    // statistics type the lookups would find nothing, and the expectations of empty series would
    // pass for the wrong reason.
    std::unique_ptr<StatisticsUpdatingTmmbnPacketGeneratorDecorator> Decorate(uint32_t ssrc) {
        return std::make_unique<StatisticsUpdatingTmmbnPacketGeneratorDecorator>(
            generator, rtp::parsing::RtpSsrc(ssrc), rtp::StatisticsType::Outgoing, points, builders, logger);
    }
    static TavrinTemporaryMaximumMediaStreamBitRateNotification Notification(uint32_t ssrc, uint64_t bitRate,
                                                                             Reason reason,
                                                                             boost::optional<BitRateSource> source) {
        TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
        notification.MediaSsrc = ssrc;
        notification.BitRateBitsPerSecond = bitRate;
        notification.Reason = reason;
        notification.BitRateSource = source;
        return notification;
    }

    // Members are initialized in the order they are declared, and later ones use earlier ones: the
    // registry takes its dispatcher from services, the point factory needs the clock, and the
    // builder factory needs both clock and registry. Keep that order when adding members.
    tavrin::test::ThreadingTestServices services;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    // The calling-thread dispatcher runs the registry's work on the test's own thread, so the
    // tests can look up a series straight after a notification without waiting.
    std::shared_ptr<statistics::TimeSeriesRegistry> registry = std::make_shared<statistics::TimeSeriesRegistry>(
        services.dispatcherFactory->CreateCallingThreadDispatcher(), services.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services.disposableFactory,
                                                                                  services.dispatcherFactory));
    std::shared_ptr<const statistics::PointFactory> points = std::make_shared<statistics::PointFactory>(clock);
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock, registry, "");
    std::shared_ptr<logging::Logger> logger =
        std::make_shared<logging::Logger>("TmmbnDecoratorTest", boost::none, false);
    // The lambda is tied to SSRC 5 and its rate series, so pointsSeen means something only for a
    // decorator made with Decorate(5). It captures the fixture and is not run until a notification
    // arrives, when all members exist.
    std::shared_ptr<RecordingGenerator> generator =
        std::make_shared<RecordingGenerator>([this] { return Points(5, "TargetBitRate").size(); });
};

TEST_F(TmmbnDecoratorTest, RecordsTheNotifiedRateReasonAndSourceAfterForwarding) {
    {
        // The inner block ends the decorator's life before the last expectation, which checks that
        // its series are gone from the registry while the registry itself lives on.
        const auto decorator = Decorate(5);
        decorator->OnTemporaryMaximumMediaStreamBitRateNotification(
            Notification(5, 800000, Reason::UploadLimited, BitRateSource::AvailableBandwidth));
        EXPECT_EQ(generator->pointsSeen, (std::vector<size_t>{0})) << "forwarded before any point is added";
        EXPECT_EQ(Points(5, "TargetBitRate"), (std::vector<std::string>{"800000"}));
        EXPECT_EQ(Points(5, "TargetBitRateLimitationReason"), (std::vector<std::string>{"UploadLimited"}));
        EXPECT_EQ(Points(5, "TargetBitRateLimitationSource"), (std::vector<std::string>{"AvailableBandwidth"}));
        // A gauge keeps the latest point: without a source, the source series keeps its last one.
        clock->Advance(std::chrono::seconds(1));
        // The clock was moved on first so that this point is later than the one before. The
        // missing source must leave its series alone rather than add a "None" or an empty text.
        decorator->OnTemporaryMaximumMediaStreamBitRateNotification(
            Notification(5, 600000, Reason::NetworkLimited, boost::none));
        // One element, not two: 600000 has replaced 800000.
        EXPECT_EQ(Points(5, "TargetBitRate"), (std::vector<std::string>{"600000"}));
        EXPECT_EQ(Points(5, "TargetBitRateLimitationReason"), (std::vector<std::string>{"NetworkLimited"}));
        EXPECT_EQ(Points(5, "TargetBitRateLimitationSource"), (std::vector<std::string>{"AvailableBandwidth"}));
        std::shared_ptr<parsing::IRtcpTransportLayerFeedbackPacket> packet;
        // The null sender report is enough because the fake ignores it. The returned true and the
        // count of 1 together show that the call went through to the wrapped generator.
        EXPECT_TRUE(decorator->TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(nullptr, &packet));
        EXPECT_EQ(generator->generated, 1);
    }
    EXPECT_TRUE(Points(5, "TargetBitRate").empty()) << "the series go with the decorator";
}

TEST_F(TmmbnDecoratorTest, AnotherSsrcIsForwardedWithOneWarningAndNoPoints) {
    const auto decorator = Decorate(5);
    // Has to exist before the first notification, or the warning would be logged before anything
    // captures it.
    tavrin::test::CapturedWarnings warnings;
    // SSRC 6 does not match the decorator's 5. The two calls differ only in their rate, 1 and 2,
    // and both must still reach the generator.
    decorator->OnTemporaryMaximumMediaStreamBitRateNotification(Notification(6, 1, Reason::None, BitRateSource::None));
    decorator->OnTemporaryMaximumMediaStreamBitRateNotification(Notification(6, 2, Reason::None, BitRateSource::None));
    EXPECT_EQ(generator->notifications.size(), 2u);
    EXPECT_TRUE(Points(5, "TargetBitRate").empty());
    // Checked for 6 as well as 5, since the foreign rate must neither be booked under the
    // decorator's SSRC nor open series of its own.
    EXPECT_TRUE(Points(6, "TargetBitRate").empty());
    // The searched text starts at the bracket that closes the preceding value, so it pins the
    // expected SSRC 5 and leaves the start of the message open. Two mismatches give one line
    // because the second falls within the throttle interval.
    EXPECT_EQ(warnings.Count("], expected to find SSRC [5]. Will not report stats."), 1u) << "10 s logger throttle";
}

TEST(TmmbnDecoratorTexts, ValuesWithoutATextAreUnknown) {
    // Picks values around the gaps: 3 and 6 have texts while 4 and 5 between them do not, and 13
    // has one while 14 does not. The largest 32-bit value shows that the lookup must not index a
    // table without a bound.
    const std::vector<std::pair<uint32_t, std::string>> sources = {
        {0, "None"},     {3, "ExcessiveRoundTripTime"},    {4, "Unknown"},
        {5, "Unknown"},  {6, "AboveAverageRoundTripTime"}, {13, "BitRateThresholdSwitching"},
        {14, "Unknown"}, {0xffffffff, "Unknown"}};
    for (const auto& [value, text] : sources) {
        // The cast feeds in raw numbers, including those without a text, which is how an
        // unexpected value would reach the function.
        EXPECT_EQ(StatisticsUpdatingTmmbnPacketGeneratorDecorator::SourceText(static_cast<BitRateSource>(value)), text)
            << value;
    }
    // The reasons stop earlier than the sources: 4 still has a text and 5 is already "Unknown".
    const std::vector<std::pair<uint32_t, std::string>> reasons = {
        {0, "None"}, {4, "NetworkLimited"}, {5, "Unknown"}, {0xffffffff, "Unknown"}};
    for (const auto& [value, text] : reasons) {
        EXPECT_EQ(StatisticsUpdatingTmmbnPacketGeneratorDecorator::ReasonText(static_cast<Reason>(value)), text)
            << value;
    }
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
