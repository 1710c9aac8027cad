/*
 * Feeds payloads through a playback head filter and checks the UTC times it publishes. Time bases
 * arrive through a subject, each pairing a UTC time with an RTP timestamp and a clock rate. The
 * head is the UTC time of the newest base at or before the payload, plus the RTP distance divided
 * by the rate. The payload itself is passed on whether or not a head can be worked out.
 */
#include "Media/Playback/PlaybackHeadReportingFilter.h"

#include "CommonTest/CapturingLogSink.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using boost::posix_time::ptime;

class PlaybackHeadReportingFilterTest : public testing::Test {
protected:
    // Subscribes in the constructor's body, when the member initializers have already built
    // filter_. The subscription is kept in a member so that it lasts for the whole test.
    PlaybackHeadReportingFilterTest() {
        subscription_ =
            filter_->GetPlaybackHead()->Subscribe(PlaybackHeadReportingFilter::PlaybackHeadSubject::SubscriberType(
                [this](const ptime& head) { heads_.push_back(boost::posix_time::to_iso_extended_string(head)); }));
    }

    bool Passes(uint64_t rtp, pipeline::MediaType type = pipeline::MediaType::kVideo) {
        pipeline::PayloadBuilder builder;
        const auto payload = builder.WithMediaType(type)
                                 .WithMediaProtocol(pipeline::MediaProtocol::kVp8)
                                 .WithRtpTimeStamp(rtp)
                                 .BuildPayload();
        // Stays false if the sink is not called before ApplyFilter returns, or if it receives
        // another object than the one put in.
        bool passed = false;
        filter_->ApplyFilter(payload, pipeline::SharedPayloadSinkHandler(
                                          [&](pipeline::SharedPayloadFlow out) { passed = out == payload; }));
        return passed;
    }

    // Pairs 12:00:00 plus the given seconds with an RTP timestamp, at 90000 ticks to the second.
    void Base(int seconds, uint64_t rtp) {
        timeBases_->OnNext(
            PlaybackHeadTimeBase(ptime(boost::gregorian::date(2026, 1, 2),
                                       boost::posix_time::hours(12) + boost::posix_time::seconds(seconds)),
                                 rtp, 90000));
    }

    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<observable::ISubject<PlaybackHeadTimeBase, std::exception>> timeBases_ =
        observables_->CreateSubject<PlaybackHeadTimeBase, std::exception>();
    std::shared_ptr<PlaybackHeadReportingFilter> filter_ = std::make_shared<PlaybackHeadReportingFilter>(
        timeBases_, observables_, std::make_shared<logging::Logger>("HeadTest", boost::none, false));
    std::unique_ptr<disposable::IDisposable> subscription_;
    std::vector<std::string> heads_;
};

TEST_F(PlaybackHeadReportingFilterTest, MeasuresFromTheNewestTimeBaseAtOrBeforeThePayload) {
    EXPECT_TRUE(Passes(1000));
    EXPECT_TRUE(log_.Contains(": received payload before a timebase was set. Payload: "));
    Base(0, 90000);
    EXPECT_TRUE(log_.Contains("timeBases={PlaybackHeadTimeBase[utcTimeBase=2026-01-02T12:00:00"));
    // 45000 ticks past the base at 90000 make half a second, hence 12:00:00.5.
    EXPECT_TRUE(Passes(135000));
    // One tick before the only base: it passes, but with a log line in place of a head.
    EXPECT_TRUE(Passes(89999));
    EXPECT_TRUE(log_.Contains(": received payload with RTP timestamp [89999] that comes before any of the timebases."));
    EXPECT_TRUE(Passes(89999, pipeline::MediaType::kControl));
    Base(10, 180000);
    // Measured from the newer base: 20000 / 90000 gives 0.222222 s after 12:00:10.
    EXPECT_TRUE(Passes(200000));
    // Lies before the base at 180000, so the older one still serves: 10000 / 90000 gives 0.111111
    // s after 12:00:00. The head may therefore step back.
    EXPECT_TRUE(Passes(100000));
    EXPECT_EQ(heads_, (std::vector<std::string>{"2026-01-02T12:00:00.500000", "2026-01-02T12:00:10.222222",
                                                "2026-01-02T12:00:00.111111"}));
    // Four are kept: a fifth pushes out the one at 90000.
    for (int base = 2; base <= 4; ++base) {
        // Adds bases at 270000, 360000 and 450000 to those at 90000 and 180000.
        Base(base * 10, base * 90000 + 90000);
    }
    heads_.clear();
    // The same payload had a head before. Now the oldest base left is 180000, so none is
    // published.
    EXPECT_TRUE(Passes(100000));
    EXPECT_TRUE(heads_.empty());
}

}  // namespace
}  // namespace media
}  // namespace tavrin
