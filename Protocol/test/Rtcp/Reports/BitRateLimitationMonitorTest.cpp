// The limitation reason derived from each bit-rate change and when observers hear of it.
#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorBitRateControllerEventHandler.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using bitrate::BitRateSource;
using Reason = parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
using BitRateLimitationMonitorReport = IBitRateLimitationMonitor::BitRateLimitationReport;

// Gives each test a monitor factory and a recorder for the reports that an observer hears.
class BitRateLimitationMonitorTest : public ::testing::Test {
protected:
    // Makes a fresh monitor and subscribes the recorder to it. Assigning registration_ releases
    // the registration for the previous monitor, so only the newest one feeds heard_.
    std::shared_ptr<IBitRateLimitationMonitor> Create() {
        auto monitor = factory_.CreateBitRateLimitationMonitor(rtp::parsing::RtpSsrc(7), logger_);
        registration_ =
            monitor->RegisterBitRateLimitationChangedObserver([this](const BitRateLimitationMonitorReport& report) {
                heard_.push_back(report);
                // True keeps the observer subscribed; an observer that returns false is dropped
                // after that call.
                return true;
            });
        return monitor;
    }

    BitRateLimitationMonitorFactory factory_{
        std::make_shared<event::EventHandlerFactory>(std::make_shared<disposable::DisposableFactory>())};
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Media", 3u, false);
    std::unique_ptr<disposable::IDisposable> registration_;
    std::vector<BitRateLimitationMonitorReport> heard_;
};

// Feeds each case's steps to a new monitor and compares both ways of learning the result: polling
// the current limitation and being notified of it.
TEST_F(BitRateLimitationMonitorTest, ReasonsFollowTheSourceAndTheCurrentLimitation) {
    // The first two fields are the input, the last two the expected outcome. A silent step must
    // still leave the expected limitation readable.
    struct Step {
        BitRateSource source;
        uint64_t bitRate;
        Reason reason;
        bool notified;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The first case shows when observers hear: repeating the same source and rate is silent,
    // while a new source at the same 500000 is heard although the reason stays. The next cases
    // show the comparison with an unlimited 800000: 900000 stays unlimited, but an equal 800000 or
    // a lower 700000 becomes publisher limited. An increase cap carries over the earlier reason,
    // or None when there is none.
    const std::vector<Case> cases = {
        {"own measurement limits the publisher",
         {{BitRateSource::AvailableBandwidth, 500000, Reason::PublisherLimited, true},
          {BitRateSource::AvailableBandwidth, 500000, Reason::PublisherLimited, false},
          {BitRateSource::HighRoundTripTime, 500000, Reason::PublisherLimited, true}}},
        {"a rise from unlimited stays unlimited",
         {{BitRateSource::Override, 800000, Reason::None, true},
          {BitRateSource::ExcessiveRoundTripTime, 900000, Reason::None, true}}},
        {"no rise from unlimited: limited",
         {{BitRateSource::Override, 800000, Reason::None, true},
          {BitRateSource::ExcessiveRoundTripTime, 800000, Reason::PublisherLimited, true}}},
        {"a fall from unlimited: limited",
         {{BitRateSource::MaximumBitRateLimit, 800000, Reason::None, true},
          {BitRateSource::BitRateRealTimeCapacity, 700000, Reason::PublisherLimited, true}}},
        {"an increase cap keeps the reason",
         {{BitRateSource::Tmmbr, 600000, Reason::DownloadLimited, true},
          {BitRateSource::BitRateIncreaseLimit, 650000, Reason::DownloadLimited, true}}},
        {"an increase cap first: unlimited", {{BitRateSource::BitRateIncreaseLimit, 650000, Reason::None, true}}},
        {"unnamed sources: unlimited",
         {{static_cast<BitRateSource>(4), 100000, Reason::None, true},
          {static_cast<BitRateSource>(40), 100000, Reason::None, true}}},
    };
    for (const Case& c : cases) {
        // The recorder outlives a case, so it's emptied to let the count below start from zero.
        heard_.clear();
        const auto monitor = Create();
        // Filled with values that the monitor has no cause to produce, so a failed lookup that
        // wrote to its output would show.
        BitRateLimitationMonitorReport before{1, Reason::NetworkLimited, BitRateSource::None};
        EXPECT_FALSE(monitor->TryGetBitRateLimitation(&before));
        EXPECT_EQ(before.reason, Reason::NetworkLimited) << "left alone";
        size_t expectedHeard = 0;
        for (const Step& step : c.steps) {
            monitor->ReportBitRateLimitationStatus(step.source, step.bitRate);
            BitRateLimitationMonitorReport current;
            ASSERT_TRUE(monitor->TryGetBitRateLimitation(&current));
            // The extra parentheses keep the preprocessor from splitting the braced initialiser at
            // its commas.
            EXPECT_EQ(current, (BitRateLimitationMonitorReport{step.bitRate, step.reason, step.source})) << c.name;
            // A running total, so a missing or surplus notification fails at the step that caused
            // it.
            expectedHeard += step.notified ? 1 : 0;
            ASSERT_EQ(heard_.size(), expectedHeard) << c.name;
            if (step.notified) {
                // The observer must receive the same report that polling returns.
                EXPECT_EQ(heard_.back(), current) << c.name;
            }
        }
    }
}

TEST_F(BitRateLimitationMonitorTest, PrintsKbpsAndDropsObserversThatAreGone) {
    auto monitor = factory_.CreateBitRateLimitationMonitor(rtp::parsing::RtpSsrc(7), logger_);
    std::ostringstream empty;
    monitor->Print(&empty);
    // Before the first change there is no limitation to print, so a placeholder takes its place.
    EXPECT_NE(empty.str().find(", BitRateLimitationReport=N/A]"), std::string::npos) << empty.str();

    int calls = 0;
    // The registration is held until the end of the test, so only the returned false can stop
    // further calls.
    const auto once = monitor->RegisterBitRateLimitationChangedObserver([&](const BitRateLimitationMonitorReport&) {
        ++calls;
        return false;
    });
    const auto handler = std::make_shared<BitRateLimitationMonitorBitRateControllerEventHandler>(monitor);
    // Goes through the controller's event handler, which passes changes on to the monitor. The two
    // rates differ, so the second would be heard too if the observer were still there.
    handler->HandleBitRateChange(BitRateSource::Tmmbr, 1999);
    handler->HandleBitRateChange(BitRateSource::Tmmbr, 2999);
    EXPECT_EQ(calls, 1);
    std::ostringstream printed;
    monitor->Print(&printed);
    // Kilobits are cut off, not rounded: 2999 bps prints as 2kbps, where rounding would give 3. It
    // also shows that the second change was stored although nobody was listening.
    EXPECT_NE(printed.str().find(", BitRateLimitationReport=BitRateLimitationReport[BitRate=2kbps, "
                                 "Reason=DownloadLimited]]"),
              std::string::npos)
        << printed.str();
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
