/*
 * Checks how the time shift turns play, pause, stop, loop, seek and bandwidth requests into
 * segment requests, limits, statuses and log lines. A test builds a TimeShiftRig of test doubles,
 * calls Create, then pushes inputs such as start times, playback times and last packets through
 * the rig's observables. The segment double records what it was asked, and the test answers by
 * request index, so a request has to be made before its answer can be sent. Results are read back
 * from recorded states, seek targets, returned statuses, LimitRecorder and captured log text. Most
 * tests run on one thread; the background wait and the concurrent limit test start their own.
 */
#include "TimeShiftTestDoubles.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using media::MediaStatus;
using media::RenderDevicePlaybackStatus;
using tavrin::common::RequestStatus;
using tavrin::kovra::SeekOrigin;
using Limit = boost::optional<system::BitsPerSecond>;
using Ptime = boost::posix_time::ptime;

// The LL suffix makes the product 64-bit; the result, 1700049600000000, would not fit in 32 bits.
// Tests add microsecond offsets to it to build absolute seek targets.
constexpr int64_t kOperationsNoonMicroseconds = 1700049600LL * 1000000;  // 2023-11-15T12:00:00Z

// Counts matching lines, not occurrences: a line holding the text twice still adds one. The match
// is a plain substring, so the text must be long enough to tell similar messages apart.
size_t CountLines(const tavrin::test::CapturingLogSink& log, const std::string& text) {
    size_t count = 0;
    for (const auto& line : log.Lines()) {
        count += line.message.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

// The outer optional tells whether a value was delivered at all, the inner one whether that value
// holds a loop window. This works only because subscribing delivers the current value before
// Subscribe returns. The subscription is declared after the variable its callback writes to, so it
// ends first.
boost::optional<boost::optional<std::chrono::microseconds>> LatestDuration(const TimeShiftRig& rig) {
    boost::optional<boost::optional<std::chrono::microseconds>> latest;
    auto subscription = rig.segmentFactory->durations->Subscribe(
        observable::Subscriber<boost::optional<std::chrono::microseconds>, std::exception>(
            [&latest](const boost::optional<std::chrono::microseconds>& duration) { latest = duration; }));
    return latest;
}

// Records every value of the combined bandwidth limit.
struct LimitRecorder {
    explicit LimitRecorder(const std::shared_ptr<TimeShift>& timeShift)
        : subscription(timeShift->GetObservableBandwidthLimit()->Subscribe(
              observable::Subscriber<Limit, std::exception>([this](const Limit& limit) {
                  // Limits may be published from whichever thread sets or releases one, so
                  // recording and reading share this lock.
                  std::lock_guard<std::mutex> lock(mutex);
                  values.push_back(limit);
              }))) {}
    // Needs at least one recorded value, since back() on an empty vector is undefined. The tests
    // rely on the subscription delivering the current limit during construction.
    Limit Latest() {
        std::lock_guard<std::mutex> lock(mutex);
        return values.back();
    }
    std::mutex mutex;
    std::vector<Limit> values;
    // Must stay the last member. Members are initialised in declaration order and the callback can
    // run inside Subscribe, so the mutex and the vector have to exist by then; on destruction the
    // subscription also goes first.
    std::unique_ptr<disposable::IDisposable> subscription;
};

TEST(TimeShiftPlaybackTest, OperationsAskTheSegmentAndReportTheLatestOutcome) {
    TimeShiftRig rig;
    const tavrin::test::CapturingLogSink log;
    const auto timeShift = rig.Create();
    timeShift->Play();
    timeShift->Pause();
    timeShift->Stop();
    EXPECT_EQ(rig.segment->States(), (std::vector<RenderDevicePlaybackStatus>{RenderDevicePlaybackStatus::Playing,
                                                                              RenderDevicePlaybackStatus::Paused,
                                                                              RenderDevicePlaybackStatus::Stopped}));
    // Play and Pause were replaced before they answered: only Stop's outcome is reported.
    rig.segment->StateAnswer(0)->OnNext(MediaStatus::Failed);
    // Had the replaced requests still been listened to, this answer and the one before it would
    // each have added a failure line, giving three instead of one.
    rig.segment->StateAnswer(1)->OnNext(MediaStatus::SettingNotSupported);
    rig.segment->StateAnswer(2)->OnNext(MediaStatus::Timeout);
    EXPECT_EQ(CountLines(log, ": Failed to ["), 1u);
    EXPECT_EQ(CountLines(log, ": Failed to [Stop] with status [Timeout]"), 1u);
    // Counts the line logged for the request itself. A failure reads ": Failed to [Play]" and does
    // not contain this text.
    EXPECT_EQ(CountLines(log, ": Play"), 1u);
}

// Each row sets the background state and the permission before Create, so the time shift starts
// out in that situation. Only the combination of being in the background without permission may
// refuse.
TEST(TimeShiftPlaybackTest, BackgroundWithoutAudioPermissionRefusesPlayAndLoop) {
    const struct {
        const char* name;
        bool backgrounded;
        bool audioPermission;
        bool proceeds;
    } cases[] = {
        {"foreground", false, false, true},
        {"background with audio permission", true, true, true},
        {"background without audio permission", true, false, false},
    };
    for (const auto& c : cases) {
        TimeShiftRig rig;
        const tavrin::test::CapturingLogSink log;
        rig.permissions->audioInBackground = c.audioPermission;
        rig.application->backgrounded->OnNext(c.backgrounded);
        const auto timeShift = rig.Create();
        timeShift->Loop(std::chrono::milliseconds(5000));
        // The outer optional has to be set in every row. A refused loop still leaves a published
        // duration, but an empty one, so no stale window stays behind.
        const auto duration = LatestDuration(rig);
        ASSERT_TRUE(duration) << c.name;
        if (c.proceeds) {
            ASSERT_EQ(rig.segment->States().size(), 1u) << c.name;
            EXPECT_EQ(rig.segment->States()[0], RenderDevicePlaybackStatus::Playing) << c.name;
            ASSERT_TRUE(*duration) << c.name;
            // 5000 ms handed to Loop arrive as 5000000 microseconds.
            EXPECT_EQ((*duration)->count(), 5000000) << c.name;
        } else {
            EXPECT_TRUE(rig.segment->States().empty()) << c.name;
            EXPECT_FALSE(*duration) << c.name;
            EXPECT_EQ(CountLines(log, ": Failed to [Loop] with status [Failed]"), 1u) << c.name;
            timeShift->Play();
            EXPECT_EQ(CountLines(log, ": Failed to [Play] with status [Failed]"), 1u) << c.name;
            // Pausing and stopping are never refused.
            timeShift->Pause();
            timeShift->Stop();
            // The two states are Pause and Stop. The refused Loop and Play never reached the
            // segment, otherwise there would be more.
            EXPECT_EQ(rig.segment->States().size(), 2u) << c.name;
        }
        // The request is logged in every row, so a refused loop leaves both this line and its
        // failure line.
        EXPECT_TRUE(log.Contains(": Loop requested with duration [5000ms]")) << c.name;
    }
}

// Uses the number of states the segment has recorded as a clock: one state means only the Pause
// has been asked, two would mean that Playing has been asked as well.
TEST(TimeShiftPlaybackTest, LoopWindowIsSetBeforePlayingIsAsked) {
    TimeShiftRig rig;
    const auto timeShift = rig.Create();
    boost::optional<std::chrono::microseconds> windowWhenAsked;
    rig.segment->autoAnswer = true;
    // Puts exactly one state on record, which the callback below uses to recognise the moment
    // before Playing is asked.
    timeShift->Pause();
    // The window the segment would read when asked to play.
    auto durations = rig.segmentFactory->durations;
    auto subscription =
        durations->Subscribe(observable::Subscriber<boost::optional<std::chrono::microseconds>, std::exception>(
            [&windowWhenAsked, &rig](const boost::optional<std::chrono::microseconds>& window) {
                // An empty window is skipped, so a value delivered on subscribing cannot satisfy
                // the check. If Loop asked for Playing first, two states would be on record when
                // the window arrived, and windowWhenAsked would stay empty.
                if (window && rig.segment->States().size() == 1) {
                    windowWhenAsked = window;
                }
            }));
    timeShift->Loop(std::chrono::milliseconds(30000));
    ASSERT_TRUE(windowWhenAsked);
    EXPECT_EQ(windowWhenAsked->count(), 30000000);
    EXPECT_EQ(rig.segment->States().back(), RenderDevicePlaybackStatus::Playing);
}

// Entering the background asks the segment to pause and blocks for the answer. SettingNotSupported
// counts as already paused and gives no warning; another failure or a missing answer does. With
// audio permission nothing is asked.
TEST(TimeShiftPlaybackTest, EnteringTheBackgroundPausesUnlessAudioMayPlay) {
    const struct {
        const char* name;
        bool audioPermission;
        boost::optional<MediaStatus> answer;
        const char* warning;
    } cases[] = {
        {"permitted", true, MediaStatus::OK, nullptr},
        {"paused", false, MediaStatus::OK, nullptr},
        {"already paused", false, MediaStatus::SettingNotSupported, nullptr},
        {"failed", false, MediaStatus::Failed, "with status [Failed]"},
        {"no answer", false, boost::none, "with status [N/A]"},
    };
    for (const auto& c : cases) {
        TimeShiftRig rig;
        const tavrin::test::CapturingLogSink log;
        rig.permissions->audioInBackground = c.audioPermission;
        if (c.answer) {
            // EnterBackground blocks this thread, so the answer has to be arranged beforehand. The
            // row without an answer leaves this off and runs into the time limit.
            rig.segment->autoAnswer = true;
            rig.segment->autoStatus = *c.answer;
        }
        const auto timeShift = rig.Create();
        const auto begin = std::chrono::steady_clock::now();
        EXPECT_EQ(rig.application->EnterBackground(), 1u) << c.name;
        const auto waited = std::chrono::steady_clock::now() - begin;
        if (c.audioPermission) {
            EXPECT_TRUE(rig.segment->States().empty()) << c.name;
        } else {
            EXPECT_EQ(rig.segment->States(),
                      std::vector<RenderDevicePlaybackStatus>{RenderDevicePlaybackStatus::Paused})
                << c.name;
        }
        // Ends in a space so that the status text of the row can be appended directly, as in
        // "background with status [N/A]".
        const std::string warning = ": Failed to pause DVR segment when entering background ";
        EXPECT_EQ(CountLines(log, warning), c.warning ? 1u : 0u) << c.name;
        if (c.warning) {
            EXPECT_TRUE(log.Contains(warning + c.warning)) << c.name;
        }
        if (!c.answer) {
            // The wait is about two seconds. The lower bound leaves 100 ms for timer inaccuracy,
            // and the generous upper bound tolerates a slow machine while still catching an
            // endless wait.
            EXPECT_GE(waited, std::chrono::milliseconds(1900)) << c.name;
            EXPECT_LT(waited, std::chrono::seconds(5)) << c.name;
        } else {
            EXPECT_LT(waited, std::chrono::seconds(1)) << c.name;
        }
    }
}

// Answers from a second thread while EnterBackground blocks the first. An answer after 300 ms must
// end the wait early; one after 2600 ms must come too late, with the wait already given up at
// about 2000 ms.
TEST(TimeShiftPlaybackTest, BackgroundPauseWaitsForTheSegmentsOwnThreadAtMostTwoSeconds) {
    const struct {
        const char* name;
        std::chrono::milliseconds answerDelay;
        bool warned;
    } cases[] = {
        {"answered while waiting", std::chrono::milliseconds(300), false},
        {"answered after the wait", std::chrono::milliseconds(2600), true},
    };
    for (const auto& c : cases) {
        TimeShiftRig rig;
        const tavrin::test::CapturingLogSink log;
        const auto timeShift = rig.Create();
        // Taken before the thread starts, so the answer delay and the measured wait count from the
        // same instant.
        const auto begin = std::chrono::steady_clock::now();
        std::thread segmentThread([&rig, &c, begin] {
            // The answer with index 0 belongs to the first request, so the thread holds back until
            // the pause has been recorded.
            ASSERT_TRUE(tavrin::test::WaitUntil([&rig] { return !rig.segment->States().empty(); }));
            // Sleeping until an absolute time keeps the polling above from being added to the
            // delay.
            std::this_thread::sleep_until(begin + c.answerDelay);
            rig.segment->StateAnswer(0)->OnNext(MediaStatus::OK);
        });
        rig.application->EnterBackground();
        const auto waited = std::chrono::steady_clock::now() - begin;
        // Counted before the join, because by then the late answer may have been sent. Comparing
        // with the count after the join shows whether that answer logged anything.
        const auto warningsAtReturn = CountLines(log, ": Failed to pause DVR segment when entering background ");
        // The thread refers to the rig and the row, so it must finish before either goes out of
        // scope.
        segmentThread.join();
        if (c.warned) {
            EXPECT_GE(waited, std::chrono::milliseconds(1950)) << c.name;
            // Returning before the 2600 ms answer proves that the time limit ended the wait, not
            // the answer.
            EXPECT_LT(waited, c.answerDelay) << c.name;
            EXPECT_EQ(warningsAtReturn, 1u) << c.name;
            EXPECT_TRUE(log.Contains("entering background with status [N/A]")) << c.name;
        } else {
            EXPECT_GE(waited, c.answerDelay) << c.name;
            // Staying below 1500 ms, well under the two-second limit, proves that the answer ended
            // the wait.
            EXPECT_LT(waited, std::chrono::milliseconds(1500)) << c.name;
            EXPECT_EQ(warningsAtReturn, 0u) << c.name;
        }
        // The late answer finds no one waiting and changes nothing.
        EXPECT_EQ(CountLines(log, ": Failed to pause DVR segment when entering background "), warningsAtReturn)
            << c.name;
        EXPECT_EQ(CountLines(log, "Will ensure time-shift is auto paused."), 1u) << c.name;
    }
}

// Each row gives the offset, the origin and whatever that origin depends on. End is the start plus
// the loop window if one is set, otherwise plus the sum of the manifest's chunk durations. Current
// is the playback head, or the start while no head is known. Negative offsets may lead to a time
// before the start.
TEST(TimeShiftSeekTest, TargetsFollowTheOrigin) {
    const auto noon = TimeShiftTestTime("2023-11-15 12:00:00");
    const struct {
        const char* name;
        boost::optional<int64_t> loopMilliseconds;
        bool manifest;
        boost::optional<Ptime> playbackHead;
        int64_t offset;
        SeekOrigin origin;
        Ptime expected;
    } cases[] = {
        {"from the beginning", boost::none, false, boost::none, 5000, SeekOrigin::Beginning,
         TimeShiftTestTime("2023-11-15 12:00:05")},
        {"from the end of the loop window", int64_t(60000), false, boost::none, -10000, SeekOrigin::End,
         TimeShiftTestTime("2023-11-15 12:00:50")},
        {"from the end of the manifest", boost::none, true, boost::none, -1000, SeekOrigin::End,
         TimeShiftTestTime("2023-11-15 12:00:15")},
        {"from the playback head", boost::none, false, TimeShiftTestTime("2023-11-15 12:00:07.123"), 2000,
         SeekOrigin::Current, TimeShiftTestTime("2023-11-15 12:00:09.123")},
        {"from the start without a playback head", boost::none, false, boost::none, 2000, SeekOrigin::Current,
         TimeShiftTestTime("2023-11-15 12:00:02")},
        {"backwards from the beginning", boost::none, false, boost::none, -3000, SeekOrigin::Beginning,
         TimeShiftTestTime("2023-11-15 11:59:57")},
    };
    for (const auto& c : cases) {
        TimeShiftRig rig;
        const tavrin::test::CapturingLogSink log;
        const auto timeShift = rig.Create();
        // The origins used here are placed relative to this start time, or fall back to it, so it
        // is published before the seek.
        rig.startTimes->OnNext(TimeShift::ToTimePoint(noon));
        if (c.manifest) {
            // The chunks add up to 6 + 6 + 4 = 16 s, so the end is 12:00:16 and an offset of -1000
            // ms gives 12:00:15.
            rig.ServeManifest(std::vector<std::chrono::microseconds>{std::chrono::seconds(6), std::chrono::seconds(6),
                                                                     std::chrono::seconds(4)});
        }
        if (c.loopMilliseconds) {
            timeShift->Loop(std::chrono::milliseconds(*c.loopMilliseconds));
        }
        if (c.playbackHead) {
            rig.playbackTimes->OnNext(*c.playbackHead);
        }
        timeShift->Seek(std::chrono::milliseconds(c.offset), c.origin);
        // The head moving on after the call does not move a target fixed at the call.
        rig.playbackTimes->OnNext(TimeShiftTestTime("2023-11-15 12:00:30"));
        // If the target followed the later head, both rows with origin Current would give 12:00:32
        // instead of 12:00:09.123 and 12:00:02.
        const auto target = rig.segment->FirstTarget(0);
        ASSERT_TRUE(target) << c.name;
        EXPECT_EQ(*target, c.expected) << c.name;
        std::ostringstream line;
        line << ": Seek, relative by [" << c.offset << "ms] with origin [" << c.origin << "]";
        EXPECT_TRUE(log.Contains(line.str())) << c.name;
    }
}

// Tells a manifest without chunk durations from one with an empty list. Both put the end at the
// start, but only the first raises a debug assertion.
TEST(TimeShiftSeekTest, EndWithoutChunkDurationsIsTheStart) {
    TimeShiftRig rig;
    const tavrin::test::ExpectedDebugAssertions expected;
    const auto timeShift = rig.Create();
    rig.startTimes->OnNext(TimeShift::ToTimePoint(TimeShiftTestTime("2023-11-15 12:00:00")));
    rig.ServeManifest(boost::none);
    timeShift->Seek(std::chrono::milliseconds(0), SeekOrigin::End);
    EXPECT_EQ(rig.segment->FirstTarget(0), TimeShiftTestTime("2023-11-15 12:00:00"));
    EXPECT_EQ(expected.CountContaining("contains no chunk durations, cannot determine end"), 1u);

    // An empty list is an end equal to the start, without a warning.
    TimeShiftRig emptyRig;
    const auto emptyShift = emptyRig.Create();
    emptyRig.startTimes->OnNext(TimeShift::ToTimePoint(TimeShiftTestTime("2023-11-15 12:00:00")));
    emptyRig.ServeManifest(std::vector<std::chrono::microseconds>{});
    emptyShift->Seek(std::chrono::milliseconds(500), SeekOrigin::End);
    EXPECT_EQ(emptyRig.segment->FirstTarget(0), TimeShiftTestTime("2023-11-15 12:00:00.500"));
    // The same recorder covers both rigs, so a count still at one means that the empty list added
    // nothing.
    EXPECT_EQ(expected.CountContaining("contains no chunk durations"), 1u);
}

// A relative seek made before the start time is known is kept rather than refused, and its target
// appears once the start arrives.
TEST(TimeShiftSeekTest, TargetWaitsForTheStartTime) {
    TimeShiftRig rig;
    const auto timeShift = rig.Create();
    const auto status = timeShift->Seek(std::chrono::milliseconds(1000), SeekOrigin::Beginning);
    EXPECT_FALSE(rig.segment->FirstTarget(0));
    rig.startTimes->OnNext(TimeShift::ToTimePoint(TimeShiftTestTime("2023-11-15 12:00:00")));
    EXPECT_EQ(rig.segment->FirstTarget(0), TimeShiftTestTime("2023-11-15 12:00:01"));
    // Having a target is not an outcome: the status stays empty until the segment answers, which
    // it does not do here.
    EXPECT_FALSE(status->HasValue());
}

TEST(TimeShiftSeekTest, AbsoluteSeekDropsMicroseconds) {
    TimeShiftRig rig;
    const tavrin::test::CapturingLogSink log;
    const auto timeShift = rig.Create();
    timeShift->Seek(TimeShiftTestTimePoint(kOperationsNoonMicroseconds + 5678901));
    // 5678901 microseconds after noon is 12:00:05.678901. The target is cut to .678; rounding
    // would have given .679.
    EXPECT_EQ(rig.segment->FirstTarget(0), TimeShiftTestTime("2023-11-15 12:00:05.678"));
    // The log keeps the full microseconds, unlike the target. The closing bracket is left out, so
    // whatever follows the fraction is not checked.
    EXPECT_TRUE(log.Contains(": Seek, absolute to [2023-11-15T12:00:05.678901"));
}

// SettingNotSupported becomes a bad request and DeviceNotFound becomes gone, while the other
// errors listed become a plain failure. Every row also makes an earlier seek whose answer must be
// dropped.
TEST(TimeShiftSeekTest, OutcomesAreMappedAndOnlyTheLatestSeekReports) {
    const struct {
        MediaStatus answer;
        RequestStatus expected;
    } cases[] = {
        {MediaStatus::OK, RequestStatus::kOk},          {MediaStatus::SettingNotSupported, RequestStatus::kBadRequest},
        {MediaStatus::Failed, RequestStatus::kFailed},  {MediaStatus::DeviceBusy, RequestStatus::kFailed},
        {MediaStatus::Timeout, RequestStatus::kFailed}, {MediaStatus::DeviceNotFound, RequestStatus::kGone},
    };
    for (const auto& c : cases) {
        TimeShiftRig rig;
        const auto timeShift = rig.Create();
        const auto first = timeShift->Seek(TimeShiftTestTimePoint(kOperationsNoonMicroseconds));
        // One millisecond later than the first seek, so the two targets stay different even after
        // microseconds are dropped.
        const auto second = timeShift->Seek(TimeShiftTestTimePoint(kOperationsNoonMicroseconds + 1000));
        rig.segment->SeekAnswer(0)->OnNext(MediaStatus::OK);
        rig.segment->SeekAnswer(1)->OnNext(c.answer);
        // The replaced seek never gets a value, not even a failure, although the segment answered
        // it with OK. A caller must not wait for the status of a seek that was followed by
        // another.
        EXPECT_FALSE(first->HasValue()) << c.answer;
        ASSERT_TRUE(second->HasValue()) << c.answer;
        EXPECT_EQ(second->GetValue(), c.expected) << c.answer;
    }
}

// An error from the seek observable is reported as a failure and a debug assertion, and it does
// not count as the end of seeking for the bandwidth limit.
TEST(TimeShiftSeekTest, FailingSeekObservableGivesFailedAndKeepsTheSeekLimitation) {
    TimeShiftRig rig(true, 600000);
    const tavrin::test::ExpectedDebugAssertions expected;
    const auto timeShift = rig.Create();
    LimitRecorder limits(timeShift);
    // Ends the starting phase, during which the limitation already applies. Without this step the
    // limit seen after the seek could not be put down to the seek.
    rig.segmentFactory->startPlayout(nullptr);
    EXPECT_FALSE(limits.Latest());
    const auto status = timeShift->Seek(TimeShiftTestTimePoint(kOperationsNoonMicroseconds));
    EXPECT_EQ(limits.Latest(), system::BitsPerSecond(600000));
    rig.segment->SeekAnswer(0)->OnError(std::exception());
    EXPECT_EQ(status->GetValue(), RequestStatus::kFailed);
    EXPECT_EQ(expected.CountContaining("Unexpected error while attempting to seek ["), 1u);
    // An OK answer would have lifted the limitation; after an error it stays at 600000.
    EXPECT_EQ(limits.Latest(), system::BitsPerSecond(600000));
}

// No start time is published and the segment never answers, so the status can only come from the
// check of the origin itself.
TEST(TimeShiftSeekTest, OriginOutsideTheEnumerationIsRefusedAtOnce) {
    TimeShiftRig rig;
    const auto timeShift = rig.Create();
    const auto status = timeShift->Seek(std::chrono::milliseconds(0), static_cast<SeekOrigin>(9));
    ASSERT_TRUE(status->HasValue());
    EXPECT_EQ(status->GetValue(), RequestStatus::kBadRequest);
}

// Follows the limit through one session: 600000 while starting, 1000000 once playout starts,
// 600000 during the seek, 1000000 after its OK, and 600000 again after Stop.
TEST(TimeShiftBandwidthTest, SeekLimitationAppliesWhileStartingSeekingAndStopped) {
    TimeShiftRig rig(true, 600000);
    const auto timeShift = rig.Create();
    LimitRecorder limits(timeShift);
    ASSERT_EQ(limits.values.size(), 1u);
    EXPECT_EQ(limits.Latest(), system::BitsPerSecond(600000));
    // The handle has to be kept, because destroying it releases the limit. While starting, the
    // requested 1000000 gives way to the lower seek limitation.
    const auto handle = timeShift->LimitBandwidth(1000000);
    EXPECT_EQ(limits.Latest(), system::BitsPerSecond(600000));
    rig.segmentFactory->startPlayout(nullptr);
    EXPECT_EQ(limits.Latest(), system::BitsPerSecond(1000000));
    timeShift->Seek(TimeShiftTestTimePoint(kOperationsNoonMicroseconds));
    EXPECT_EQ(limits.Latest(), system::BitsPerSecond(600000));
    rig.segment->SeekAnswer(0)->OnNext(MediaStatus::OK);
    EXPECT_EQ(limits.Latest(), system::BitsPerSecond(1000000));
    // The limitation returns as soon as Stop is called; no answer from the segment is needed.
    timeShift->Stop();
    EXPECT_EQ(limits.Latest(), system::BitsPerSecond(600000));
}

// The seek limitation needs both the option and a configured value. With either missing, only the
// limit set by LimitBandwidth counts, also during a seek.
TEST(TimeShiftBandwidthTest, CombinationWithoutOrWithoutConfiguredLimitation) {
    const struct {
        const char* name;
        bool option;
        boost::optional<uint64_t> limitation;
    } cases[] = {
        {"option off", false, uint64_t(600000)},
        {"option on without a limitation", true, boost::none},
    };
    for (const auto& c : cases) {
        TimeShiftRig rig(c.option, c.limitation);
        const auto timeShift = rig.Create();
        LimitRecorder limits(timeShift);
        EXPECT_FALSE(limits.Latest()) << c.name;
        auto handle = timeShift->LimitBandwidth(800000);
        EXPECT_EQ(limits.Latest(), system::BitsPerSecond(800000)) << c.name;
        // Taken just before the seek, so the difference afterwards is what the seek and its answer
        // published.
        const size_t before = limits.values.size();
        timeShift->Seek(TimeShiftTestTimePoint(kOperationsNoonMicroseconds));
        rig.segment->SeekAnswer(0)->OnNext(MediaStatus::OK);
        // With the option on, the seek publishes the empty limitation once and its status publishes nothing.
        EXPECT_EQ(limits.values.size(), before + (c.option ? 1u : 0u)) << c.name;
        EXPECT_EQ(limits.Latest(), system::BitsPerSecond(800000)) << c.name;
        handle.reset();
        EXPECT_FALSE(limits.Latest()) << c.name;
    }
}

// The limit belongs to the handle created last. Releasing an overridden handle changes nothing,
// and releasing the latest one lifts the limit instead of going back to an earlier one.
TEST(TimeShiftBandwidthTest, LatestLimitWinsAndItsReleaseLiftsTheLimit) {
    TimeShiftRig rig;
    const tavrin::test::CapturingLogSink log;
    const auto timeShift = rig.Create();
    LimitRecorder limits(timeShift);
    auto a = timeShift->LimitBandwidth(500000);
    auto b = timeShift->LimitBandwidth(900000);
    EXPECT_TRUE(log.Contains(
        ": setting new bandwidth limit [900000], which is overriding a previous active bandwidth limit of [500000]"));
    // This handle was overridden by the second one, so its release neither publishes a value nor
    // logs a line.
    a.reset();
    EXPECT_EQ(limits.Latest(), system::BitsPerSecond(900000));
    EXPECT_EQ(CountLines(log, ": releasing bandwidth limit"), 0u);
    b.reset();
    EXPECT_FALSE(limits.Latest());
    EXPECT_EQ(CountLines(log, ": releasing bandwidth limit"), 1u);

    // Zero is a real limit and differs from having none, which is an empty optional.
    auto zero = timeShift->LimitBandwidth(0);
    EXPECT_EQ(limits.Latest(), system::BitsPerSecond(0));
    EXPECT_TRUE(log.Contains(": setting new bandwidth limit [0]"));
    auto same = timeShift->LimitBandwidth(0);
    // The six values are none, 500000, 900000, none, 0 and 0. The release of the overridden handle
    // is absent, and setting an equal limit again is still published.
    EXPECT_EQ(limits.values.size(), 6u);
    EXPECT_EQ(limits.values[5], system::BitsPerSecond(0));
}

TEST(TimeShiftBandwidthTest, HandleOutlivingTheTimeShiftDoesNothing) {
    TimeShiftRig rig;
    const tavrin::test::CapturingLogSink log;
    auto handle = rig.Create()->LimitBandwidth(400000);
    // The rig keeps a reference of its own, while the pointer returned by Create ended with the
    // statement above. Dropping this one destroys the time shift before its handle.
    rig.timeShift.reset();
    handle.reset();
    EXPECT_EQ(CountLines(log, ": releasing bandwidth limit"), 0u);
}

// Four threads set and release limits while the subscriber compares each published value with the
// one the time shift prints at that moment. Storing and publishing must therefore act as one step,
// or another thread's limit could slip in between.
TEST(TimeShiftBandwidthTest, ConcurrentLimitsAndReleasesPublishTheStoredLimit) {
    TimeShiftRig rig;
    const auto timeShift = rig.Create();
    // A raw pointer keeps the callback from holding a reference to the object it is subscribed to.
    // The shared pointer above outlives the subscription.
    const TimeShift* raw = timeShift.get();
    std::atomic<int> mismatches{0};
    std::atomic<int> published{0};
    // Every published limit must be the one stored at that moment, and so must the last one.
    auto check = timeShift->GetObservableBandwidthLimit()->Subscribe(
        observable::Subscriber<Limit, std::exception>([raw, &mismatches, &published](const Limit& limit) {
            std::ostringstream printed;
            printed << *raw;
            // The closing bracket makes the comparison exact; without it an expected limit of 1
            // would also match a stored 12.
            const std::string expected =
                "currentBandwidthLimit=" + (limit ? std::to_string(limit->GetValue()) : std::string("N/A")) + "]";
            if (printed.str().find(expected) == std::string::npos) {
                ++mismatches;
            }
            ++published;
        }));
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread touches only its own element, so no lock is
    // needed.
    std::vector<std::vector<std::unique_ptr<tavrin::common::Disposable>>> kept(4);
    for (uint64_t t = 0; t < 4; ++t) {
        threads.emplace_back([&timeShift, &kept, t] {
            for (uint64_t i = 1; i <= 200; ++i) {
                // The values do not repeat: the first thread uses 1 to 200, the last 3001 to 3200.
                // A mix-up between threads therefore cannot hide behind equal limits.
                auto handle = timeShift->LimitBandwidth(t * 1000 + i);
                if (i % 3 != 0) {
                    handle.reset();
                } else {
                    kept[t].push_back(std::move(handle));  // released only after the check
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // The 800 calls publish once each and subscribing delivers one value more, so even without
    // counting the releases the total is above 800.
    EXPECT_GT(published.load(), 800);
    EXPECT_EQ(mismatches.load(), 0);
}

// Each row plays its steps in order and lists the values the subscriber should see. True is
// reported once per end; a new stream or a loop then gives false, but only after an end. While a
// loop is active, a last packet does not count as the end.
TEST(TimeShiftEndedTest, SequencesSeenByOneSubscriber) {
    enum class Step { kLastPacket, kNewStream, kLoop, kSubscribe };
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<bool> expected;
    } cases[] = {
        {"nothing before the end", {Step::kSubscribe, Step::kNewStream}, {}},
        {"end once for two reports", {Step::kSubscribe, Step::kLastPacket, Step::kLastPacket}, {true}},
        {"new stream after the end",
         {Step::kSubscribe, Step::kLastPacket, Step::kNewStream, Step::kLastPacket},
         {true, false, true}},
        {"late subscriber at the end", {Step::kLastPacket, Step::kSubscribe}, {true}},
        {"loop after the end", {Step::kSubscribe, Step::kLastPacket, Step::kLoop}, {true, false}},
        {"loop before the end", {Step::kSubscribe, Step::kLoop, Step::kLastPacket, Step::kLoop}, {}},
    };
    for (const auto& c : cases) {
        TimeShiftRig rig;
        const auto timeShift = rig.Create();
        std::vector<bool> values;
        std::unique_ptr<tavrin::common::Disposable> subscription;
        for (const Step step : c.steps) {
            switch (step) {
                case Step::kLastPacket:
                    rig.lastPackets->OnNext(nullptr);
                    break;
                case Step::kNewStream:
                    rig.segmentFactory->startPlayout(nullptr);
                    break;
                case Step::kLoop:
                    timeShift->Loop(std::chrono::milliseconds(10000));
                    break;
                case Step::kSubscribe:
                    // The place of this step in the row matters: subscribing after the last packet
                    // still delivers true.
                    subscription = timeShift->GetObservableEnded()->Subscribe(
                        [&values](const tavrin::common::ObservableChange<bool>& change) {
                            values.push_back(change.value);
                        });
                    break;
            }
        }
        EXPECT_EQ(values, c.expected) << c.name;
    }
}

TEST(TimeShiftEndedTest, ResubscribingBuildsAFreshChain) {
    TimeShiftRig rig;
    const auto timeShift = rig.Create();
    std::vector<bool> values;
    auto first = timeShift->GetObservableEnded()->Subscribe(
        [&values](const tavrin::common::ObservableChange<bool>& change) { values.push_back(change.value); });
    rig.lastPackets->OnNext(nullptr);
    rig.segmentFactory->startPlayout(nullptr);
    first.reset();
    auto second = timeShift->GetObservableEnded()->Subscribe(
        [&values](const tavrin::common::ObservableChange<bool>& change) { values.push_back(change.value); });
    // The second subscriber adds nothing. Had the first chain's state lived on, its last value,
    // false, would have been delivered again and appeared as a third entry.
    EXPECT_EQ(values, (std::vector<bool>{true, false}));
    EXPECT_FALSE(timeShift->GetObservableEnded()->HasValue());
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
