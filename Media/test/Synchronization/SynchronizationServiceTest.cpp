/*
 * Runs the whole synchronisation path on an in-process stream bus: sender reports are published at
 * an audio and a video origin, reach the service through its subscriptions, and decide when
 * payloads passed to `Synchronize` are to play. SynchronizationFixture supplies the streams, the
 * builder and the payloads, and takes its clock as a type, so that most tests run on a settable
 * clock and the thread test on the real one. A service must be built before the reports it should
 * see are published. The streams share one time base, which is set while payloads are synchronised
 * and later moved in steps when they run late or early.
 */
#include "SynchronizationService.h"

#include "../Filters/FilterTestClock.h"
#include "SynchronizationTestSupport.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "WebrtcTest/StreamTestServices.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Math/MedianFactory.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Media/ClockRateResolverFactory.h"
#include "Media/SenderReportMonitorBuilderFactory.h"
#include "Media/SynchronizationServiceBuilder.h"
#include "Pipeline/PayloadBuilder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using std::chrono::microseconds;

constexpr uint32_t kAudio = 1111;
constexpr uint32_t kVideo = 2222;
// Reports carry 32-bit RTP times and payloads 64-bit ones. With roll-over counting on, a report at
// 4800 matches the payload at kWrap + 4800.
constexpr uint64_t kWrap = uint64_t{1} << 32;  // the roll-over count of a stream's first cycle
constexpr int64_t kSynchronizationServiceNtpBase = int64_t{3600} * 1000000;

// The SSRC written here is the one that `Report` and `Payload` must use for the video stream.
std::string VideoSection(uint32_t ssrc) {
    return "m=video 9 UDP/TLS/RTP/SAVPF 96\nc=IN IP4 0.0.0.0\na=rtpmap:96 VP8/90000\na=ssrc:" + std::to_string(ssrc) +
           " cname:sync-test\n";
}

// Totals the matches since the sink was made, so callers that share a sink between cases subtract
// an earlier count.
size_t SynchronizationServiceCountLines(const tavrin::test::CapturingLogSink& sink, const std::string& text) {
    size_t count = 0;
    for (const auto& line : sink.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// An audio (48 kHz) and a video (90 kHz) stream on the in-process stream bus, their sender reports
// published at their origins, and a service built over their subscriptions.
template <typename Clock>
class SynchronizationFixture {
public:
    // Origin and subscription are both kept for each stream: reports go in at the origin, and the
    // service is built on the subscription.
    explicit SynchronizationFixture(std::shared_ptr<Clock> clock) : timeProvider_(std::move(clock)) {
        audioOrigin_ = streams_.streamManager->CreateStream(streams_.Read(
            webrtc::test::StreamTestServices::SessionLines() + webrtc::test::StreamTestServices::AudioSection(kAudio)));
        videoOrigin_ = streams_.streamManager->CreateStream(
            streams_.Read(webrtc::test::StreamTestServices::SessionLines() + VideoSection(kVideo)));
        audio_ = streams_.streamManager->SubscribeToStream(audioOrigin_);
        video_ = streams_.streamManager->SubscribeToStream(videoOrigin_);
    }

    // Returns a builder without subscriptions, so each test chooses its streams and options. The
    // time provider is handed to both the service and the report monitor factory, so both measure
    // with the same clock.
    std::shared_ptr<SynchronizationServiceBuilder> Builder() {
        const auto disposables = std::make_shared<const disposable::DisposableFactory>();
        return std::make_shared<SynchronizationServiceBuilder>(
            timeProvider_, nullptr, std::make_shared<const math::MedianFactory>(),
            std::make_shared<const math::RollingExtremumFactory>(),
            std::make_shared<observable::ObservableFactory>(
                std::make_shared<observable::ObservableUtilities>(disposables), disposables),
            disposables, std::make_shared<SenderReportMonitorBuilderFactory>(timeProvider_),
            std::make_shared<ClockRateResolverFactory>(), logger_);
    }

    // Sends a real RTCP packet through the stream's origin instead of calling the service. An SSRC
    // other than kAudio goes to the video origin.
    void Report(uint32_t ssrc, uint32_t rtp, int64_t ntpMicroseconds) {
        protocol::rtcp::parsing::RtcpSenderReportPacketContent content;
        content.header.payloadType = protocol::rtcp::parsing::RtcpPayloadType::kSenderReport;
        content.senderSsrc.ssrcIdentifier = ssrc;
        content.senderInfo.rtpTimestamp = rtp;
        content.senderInfo.ntpTimestamp = test::Ntp(ntpMicroseconds);
        (ssrc == kAudio ? audioOrigin_ : videoOrigin_)
            ->PublishSenderReport(
                std::make_shared<protocol::rtcp::parsing::RtcpSenderReportPacket>(std::move(content)));
    }

    // The time stamp of 123 us is a marker: a payload that leaves the service with 123 has kept
    // its own time and was not synchronised.
    static std::shared_ptr<pipeline::Payload> Payload(uint32_t ssrc, uint64_t rtp) {
        pipeline::PayloadBuilder builder;
        return builder.WithMediaType(ssrc == kAudio ? MediaType::kAudio : MediaType::kVideo)
            .WithMediaProtocol(ssrc == kAudio ? MediaProtocol::kOpus : MediaProtocol::kVp8)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(ssrc))
            .WithRtpTimeStamp(rtp)
            .WithTimeStamp(microseconds(123))
            .BuildPayload();
    }

    std::shared_ptr<Clock> timeProvider_;
    webrtc::test::StreamTestServices streams_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("SyncServiceTest", boost::none, false);
    std::shared_ptr<webrtc::IStreamOrigin> audioOrigin_;
    std::shared_ptr<webrtc::IStreamOrigin> videoOrigin_;
    std::shared_ptr<webrtc::IStreamSubscription> audio_;
    std::shared_ptr<webrtc::IStreamSubscription> video_;
};

// The fake clock, made before the fixture that takes it.
struct TestClockHolder {
    media::test::FilterTestClock clock_;
};

// The order of the bases matters: they are constructed from left to right, and the constructor
// passes `clock_.TimeProvider()` on to the second one.
class SynchronizationServiceTest : public testing::Test,
                                   protected TestClockHolder,
                                   public SynchronizationFixture<tavrin::test::SettableTimeProvider> {
protected:
    SynchronizationServiceTest() : SynchronizationFixture(clock_.TimeProvider()) {}

    // Without the roll-over counter the reports' RTP times are used as they are, so the payloads
    // must then leave out kWrap.
    std::shared_ptr<ISynchronizationService> Build(bool rollover = true) {
        auto builder = Builder();
        builder->AddSubscription(audio_).AddSubscription(video_);
        if (!rollover) {
            builder->WithoutSenderReportRolloverCounter();
        }
        return builder->BuildSynchronizationService();
    }

    // The payload's playback time relative to now.
    int64_t PlaysIn(uint32_t ssrc, uint64_t rtp) {
        // Advances the service's state as well: the call may set the time base and adds to the lag
        // that later adjustments are based on.
        const auto synchronized = service_->Synchronize(Payload(ssrc, rtp));
        EXPECT_EQ(synchronized->GetTimeStampRepresentation(), pipeline::TimeStampRepresentation::kPresentation);
        return synchronized->GetTimeStamp().count() - clock_.Now();
    }

    tavrin::test::CapturingLogSink log_;
    std::shared_ptr<ISynchronizationService> service_;
};

TEST_F(SynchronizationServiceTest, SenderReportScenarios) {
    struct Step {
        char kind;  // 'r' report, 'p' payload, 'a' advance the clock
        uint32_t ssrc;
        uint64_t rtp;      // RTP time stamp (32 bits in a report)
        int64_t value;     // report: NTP microseconds after the base; payload: expected playback from now; advance: us
        bool timeBaseSet;  // after a payload
    };
    struct Case {
        const char* name;
        bool rollover;
        std::vector<Step> steps;
        const char* line;
    };
    // In the first case, payload 4800 sets the time base and plays now. After 100 ms payload 9600,
    // 4800 ticks or 100 ms further on at 48 kHz, is due now, and 14400 is due 100 ms later. In the
    // wrapping case the master's report is 1 s before the video's, so the video anchor is 1000 -
    // 90000, which is the 18446744073709462616 in the expected line, and payload 1000 plays 1 s
    // after the time base.
    const std::vector<Case> cases = {
        {"report before the first payload",
         true,
         {{'r', kAudio, 0, 0, false},
          {'p', kAudio, kWrap + 4800, 0, true},
          {'a', 0, 0, 100000, true},
          {'p', kAudio, kWrap + 9600, 0, true},
          {'p', kAudio, kWrap + 14400, 100000, true}},
         "Time base has been set for first time to [@"},
        {"report after the first payload",
         true,
         {{'p', kAudio, kWrap, 0, false},
          {'a', 0, 0, 100000, false},
          {'r', kAudio, 4800, 0, false},
          {'p', kAudio, kWrap + 9600, 0, true},
          {'p', kAudio, kWrap + 19200, 200000, true}},
         "is transitioning from a temporary time base to one calculated based on sender reports"},
        {"a stream without a report of its own does not become the master",
         true,
         {{'r', kAudio, 0, 0, false},
          {'p', kVideo, kWrap + 9000, 0, false},
          {'p', kAudio, kWrap, 0, true},
          {'r', kVideo, 9000, 100000, true},
          {'p', kVideo, kWrap + 9000, 100000, true}},
         "initialized masterSsrc to [1111] mediaType [audio]"},
        {"master report a second before the other's wraps below zero",
         false,
         {{'r', kAudio, 48000, 0, false},
          {'r', kVideo, 1000, 1000000, false},
          {'p', kAudio, 48000, 0, true},
          {'p', kVideo, 1000, 1000000, true}},
         "Calculated RTP timestamp [18446744073709462616]"},
        {"a jump of the publisher's NTP clock that both streams confirm",
         true,
         {{'r', kAudio, 0, 0, false},
          {'r', kVideo, 0, 0, false},
          {'a', 0, 0, 1000000, false},
          {'r', kAudio, 48000, 1000000, false},
          {'r', kVideo, 90000, 1000000, false},
          {'p', kAudio, kWrap + 48000, 0, true},
          {'a', 0, 0, 1000000, true},
          {'r', kAudio, 96000, 3000000, true},
          {'r', kVideo, 180000, 3000000, true},
          {'p', kVideo, kWrap + 180000, 0, true},
          {'p', kAudio, kWrap + 96000, 0, true}},
         "NTP offset has changed from [0us] to [-1000000us]"},
        {"a deviation that the other stream contradicts",
         true,
         {{'r', kAudio, 0, 0, false},
          {'r', kVideo, 0, 0, false},
          {'a', 0, 0, 1000000, false},
          {'r', kAudio, 48000, 1000000, false},
          {'r', kVideo, 90000, 1000000, false},
          {'p', kAudio, kWrap + 48000, 0, true},
          {'a', 0, 0, 1000000, true},
          {'r', kAudio, 96000, 3000000, true},
          {'r', kVideo, 180000, 2000000, true},
          {'p', kVideo, kWrap + 180000, 0, true}},
         "which indicates that the deviation is not due to an NTP clock jump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is shared and never goes back, so each case begins a minute further on with a
        // service of its own.
        clock_.Advance(microseconds(60000000));
        // Rounded down to a whole second, so that a case starts at a round NTP time however far
        // the earlier ones have moved the clock.
        const int64_t ntpStart = kSynchronizationServiceNtpBase + (clock_.Now() / 1000000) * 1000000;
        service_ = Build(c.rollover);
        // The log keeps the lines of earlier cases; the check after the steps wants exactly one
        // new one.
        const size_t lines = SynchronizationServiceCountLines(log_, c.line);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << step.kind << " " << step.ssrc << " " << step.rtp);
            if (step.kind == 'r') {
                // The cast suits the report steps, whose RTP values are written without kWrap and
                // fit in 32 bits.
                Report(step.ssrc, static_cast<uint32_t>(step.rtp), ntpStart + step.value);
            } else if (step.kind == 'a') {
                clock_.Advance(microseconds(step.value));
            } else {
                // Synchronises the payload first, so the time base check that follows sees the
                // state after this payload. One microsecond is allowed for rounding in the
                // conversions.
                EXPECT_NEAR(PlaysIn(step.ssrc, step.rtp), step.value, 1);
                EXPECT_EQ(static_cast<bool>(service_->GetTimeBase()), step.timeBaseSet);
            }
        }
        EXPECT_EQ(SynchronizationServiceCountLines(log_, c.line) - lines, 1u);
    }
}

TEST_F(SynchronizationServiceTest, AudioAndVideoWithKnownReportOffsetPlayInStep) {
    service_ = Build();
    // The video report was taken 300 ms after the audio one; both streams capture the same instants.
    const uint32_t audioAtReport = 1000000;
    // The two RTP origins are unrelated; the reports' NTP times are the one link between the
    // streams.
    const uint32_t videoAtReport = 3000000;
    Report(kAudio, audioAtReport, kSynchronizationServiceNtpBase);
    Report(kVideo, videoAtReport, kSynchronizationServiceNtpBase + 300000);
    int64_t worst = 0;
    for (int frame = 0; frame < 50; ++frame) {
        // Starts at 400 ms, after both reports, so that no tick count below becomes negative.
        const int64_t captured = 400000 + frame * 20000;  // microseconds after the audio report
        const uint64_t audioRtp = kWrap + audioAtReport + static_cast<uint64_t>(captured * 48 / 1000);
        // The video report came 300 ms later, so that much is taken off. For the first frame,
        // audio is 400 ms or 19200 ticks past its report and video 100 ms or 9000 ticks past its
        // own.
        const uint64_t videoRtp = kWrap + videoAtReport + static_cast<uint64_t>((captured - 300000) * 90 / 1000);
        const int64_t audio = PlaysIn(kAudio, audioRtp);
        const int64_t video = PlaysIn(kVideo, videoRtp);
        // Both playback times are read at the same clock value, so their difference is the error
        // between sound and picture for one instant of capture.
        worst = std::max(worst, std::abs(audio - video));
        clock_.Advance(microseconds(20000));
    }
    // Allows 1 ms, because tick counts are rounded down and conversions lose fractions.
    EXPECT_LE(worst, 1000);
}

TEST_F(SynchronizationServiceTest, PayloadsThatNeedNoSynchronization) {
    auto builder = Builder();
    builder->AddSubscription(audio_);
    service_ = builder->BuildSynchronizationService();
    for (auto representation :
         {pipeline::TimeStampRepresentation::kPresentation, pipeline::TimeStampRepresentation::kPrefill}) {
        pipeline::PayloadBuilder payloadBuilder(Payload(kAudio, 5));
        const auto payload = payloadBuilder.WithTimeStampRepresentation(representation).BuildPayload();
        // Compares pointers: a payload with either of these representations is handed back as the
        // same object.
        EXPECT_EQ(service_->Synchronize(payload), payload);
    }
    // The service subscribes to audio only, so video has no context. The payload is still marked
    // for presentation but keeps its own 123 us, and the context map does not grow.
    const auto unknown = service_->Synchronize(Payload(kVideo, 5));
    EXPECT_EQ(unknown->GetTimeStampRepresentation(), pipeline::TimeStampRepresentation::kPresentation);
    EXPECT_EQ(unknown->GetTimeStamp().count(), 123);
    EXPECT_EQ(service_->GetContextMap().size(), 1u);
    // No stream at all: every payload passes with its own time stamp, and no time base is set.
    service_ = Builder()->BuildSynchronizationService();
    EXPECT_EQ(service_->Synchronize(Payload(kAudio, 5))->GetTimeStamp().count(), 123);
    EXPECT_FALSE(service_->GetTimeBase());
}

TEST_F(SynchronizationServiceTest, BuildRefusesRepeatedStreams) {
    auto builder = Builder();
    // The same subscription twice means the same SSRC twice. Building must throw and not quietly
    // drop one, since contexts are kept by SSRC.
    builder->AddSubscriptions({audio_, audio_});
    try {
        builder->BuildSynchronizationService();
        // Reached when nothing was thrown; without it the test would pass in that case.
        ADD_FAILURE() << "built";
    } catch (const system::TavrinException& e) {
        EXPECT_NE(std::string(e.what()).find("and SSRC [1111]. Most likely SSRC already exists in map"),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(SynchronizationServiceTest, TimeBaseMovesInTwentyMillisecondSteps) {
    struct Case {
        int64_t lag;  // microseconds, whole milliseconds as the contexts measure them
        int64_t move;
    };
    // A lag of 10 ms either way is tolerated. Beyond that the expected moves are multiples of 20
    // ms, such as 40 ms for 30 and 60 ms for 55, and stop at 100 ms even for a lag of 250. Late
    // payloads move the time base forward, early ones back.
    for (const Case& c : {Case{10000, 0}, Case{-10000, 0}, Case{11000, 20000}, Case{30000, 40000}, Case{55000, 60000},
                          Case{-30000, -40000}, Case{250000, 100000}, Case{-250000, -100000}}) {
        SCOPED_TRACE(c.lag);
        clock_.Advance(microseconds(60000000));
        auto builder = Builder();
        builder->AddSubscription(audio_);
        service_ = builder->BuildSynchronizationService();
        Report(kAudio, 0, kSynchronizationServiceNtpBase);
        PlaysIn(kAudio, kWrap);  // sets the time base at now
        const auto timeBase = *service_->GetTimeBase();
        const int64_t base = timeBase->Get();
        for (const auto& entry : service_->GetContextMap()) {
            // Drops the sample left by the payload that set the time base, so that the ten samples
            // below start from an empty window.
            entry.second->ResetPlaybackTimeLag();
        }
        // A positive lag is made by letting the clock run ahead before the payloads, a negative
        // one by giving the payloads later RTP times. One of the two values is therefore always 0.
        const int64_t late = std::max<int64_t>(c.lag, 0);
        const int64_t early = std::max<int64_t>(-c.lag, 0);
        clock_.Advance(microseconds(late));
        for (int sample = 1; sample <= 10; ++sample) {
            clock_.Advance(microseconds(10000));
            // For a lag of 30000 the first sample comes 40 ms after the time base with 10 ms or
            // 480 ticks of RTP time, so 30 ms late. For -30000 it comes after 10 ms with 40 ms or
            // 1920 ticks, so 30 ms early.
            PlaysIn(kAudio, kWrap + static_cast<uint64_t>((sample * 10000 + early) * 48 / 1000));
        }
        // Ten samples are enough to measure a lag, but the time base must not have moved this
        // soon.
        EXPECT_EQ(timeBase->Get(), base);
        clock_.Advance(microseconds(300000));
        // A further payload is needed to trigger the move, as the service acts while
        // synchronising. This one is itself at least 400 ms late, yet the expected move follows
        // the ten samples before it.
        PlaysIn(kAudio, kWrap);
        EXPECT_EQ(timeBase->Get() - base, c.move);
    }
}

TEST_F(SynchronizationServiceTest, WithoutAdjustmentsTheTimeBaseStays) {
    auto builder = Builder();
    builder->AddSubscription(audio_).WithoutTimeBaseAdjustments();
    service_ = builder->BuildSynchronizationService();
    Report(kAudio, 0, kSynchronizationServiceNtpBase);
    PlaysIn(kAudio, kWrap);
    const int64_t base = (*service_->GetTimeBase())->Get();
    for (int sample = 1; sample <= 40; ++sample) {
        // Each step takes 110 ms of clock time but adds just 480 ticks, 10 ms, of stream time. The
        // payloads fall 100 ms further behind each time, 4 s in the end, far beyond what moves the
        // time base in the test above.
        clock_.Advance(microseconds(110000));
        PlaysIn(kAudio, kWrap + static_cast<uint64_t>(sample * 480));
    }
    EXPECT_EQ((*service_->GetTimeBase())->Get(), base);
}

// Pipelines of both streams synchronise on their own threads while sender reports arrive and the
// contexts are printed from outside.
TEST(SynchronizationServiceThreadTest, SynchronizeFromSeveralThreadsWhileReportsArrive) {
    // Uses the real clock, since this test is about threads running at once and not about exact
    // times.
    SynchronizationFixture<environment::TimeProvider> fixture(std::make_shared<environment::TimeProvider>());
    auto builder = fixture.Builder();
    builder->AddSubscription(fixture.audio_).AddSubscription(fixture.video_);
    const auto service = builder->BuildSynchronizationService();
    std::atomic<bool> done{false};
    // Audio steps of 960 ticks are 20 ms at 48 kHz, video steps of 3000 ticks are 33.3 ms at 90
    // kHz. A failed ASSERT leaves this lambda only, so the thread ends normally and can still be
    // joined.
    const auto pipeline = [&](uint32_t ssrc, uint64_t ticksPerStep) {
        for (uint64_t step = 0; step < 2000; ++step) {
            const auto payload = service->Synchronize(fixture.Payload(ssrc, kWrap + step * ticksPerStep));
            ASSERT_EQ(payload->GetTimeStampRepresentation(), pipeline::TimeStampRepresentation::kPresentation);
        }
    };
    // Reports come from one thread; the pipelines start once the first ones are in, so a loaded machine
    // cannot run them all unsynchronised.
    std::atomic<bool> firstReports{false};
    std::thread reports([&] {
        // Each round moves the stream time on by one second but sleeps about a millisecond, so
        // many reports arrive while the pipelines run. The RTP products are unsigned 32-bit and
        // simply wrap, as RTP time stamps do.
        for (uint32_t report = 0; !done.load(); ++report) {
            fixture.Report(kAudio, report * 48000, kSynchronizationServiceNtpBase + int64_t{report} * 1000000);
            fixture.Report(kVideo, report * 90000, kSynchronizationServiceNtpBase + int64_t{report} * 1000000 + 300000);
            // Set after both streams have published, so the pipelines start with a report for each
            // of them.
            firstReports.store(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto reportsDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!firstReports.load() && std::chrono::steady_clock::now() < reportsDeadline) {
        std::this_thread::yield();
    }
    if (!firstReports.load()) {
        // FAIL returns from the test, and destroying a thread that is still joinable ends the
        // process. The reporter is therefore stopped and joined first.
        done.store(true);
        reports.join();
        FAIL() << "No report within 10 s";
    }
    std::thread audio(pipeline, kAudio, 960);
    std::thread video(pipeline, kVideo, 3000);
    // Reads from outside the pipelines: it prints the contexts and asks for the time base while
    // the other threads change them.
    std::thread printer([&] {
        while (!done.load()) {
            for (const auto& entry : service->GetContextMap()) {
                std::ostringstream text;
                entry.second->Print(&text);
            }
            service->GetTimeBase();
        }
    });
    // The pipelines end by themselves after 2000 steps, while the reporter and the printer loop
    // until `done` is set. Joining in another order would wait for ever on a loop that nobody has
    // stopped.
    audio.join();
    video.join();
    done.store(true);
    reports.join();
    printer.join();
    EXPECT_TRUE(service->GetTimeBase());
}

}  // namespace
}  // namespace media
}  // namespace tavrin
