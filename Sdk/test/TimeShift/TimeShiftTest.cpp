/*
 * Checks TimeShift from the outside: its status and time conversions, its printed form, and how
 * its observable properties answer what the test feeds in. The object tests build a TimeShiftRig,
 * call Create, then push values or errors into the rig's subjects, or call the callbacks the
 * scripted factory captured, and read the outcome from the time shift's properties. Create has to
 * come before those callbacks are used, because the factory holds them only once CreateSegment has
 * run. Two error mappings are told apart here: start time failures go through
 * MediaStatusConverter, readiness failures through TimeShift's own table.
 */
#include "TimeShiftTestDoubles.h"

#include "Sdk/Api/MediaStatusConverter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"

#include <gtest/gtest.h>

#include <sstream>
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
using Ptime = boost::posix_time::ptime;

constexpr int64_t kNoonMicroseconds = 1700049600LL * 1000000;  // 2023-11-15T12:00:00Z

// Goes through operator<<, so the tests check the same text a log statement would stream.
std::string Printed(const TimeShift& timeShift) {
    std::ostringstream stream;
    stream << timeShift;
    return stream.str();
}

// Appends later changes to values for as long as the subscription in keep lives. The callback
// holds the raw pointer, so no change may arrive once the vector is gone. The returned copy shows
// what had been recorded by the time of subscribing.
template <typename T>
std::vector<T> Record(const std::shared_ptr<tavrin::common::Observable<T>>& property,
                      std::vector<std::unique_ptr<tavrin::common::Disposable>>* keep, std::vector<T>* values) {
    keep->push_back(property->Subscribe(
        [values](const tavrin::common::ObservableChange<T>& change) { values->push_back(change.value); }));
    return *values;
}

// DeviceNotFound and SettingNotSupported have failure statuses of their own; the other failures
// fall together into kFailed. The last row passes a status cast from a bare integer, which has to
// end in kFailed as well.
TEST(TimeShiftStatusMappingTest, SegmentStatusesMapToTheTimeShiftsOwnStatuses) {
    const struct {
        MediaStatus status;
        RequestStatus expected;
    } cases[] = {
        {MediaStatus::OK, RequestStatus::kOk},
        {MediaStatus::DeviceNotConnected, RequestStatus::kFailed},
        {MediaStatus::DeviceBusy, RequestStatus::kFailed},
        {MediaStatus::DeviceNotFound, RequestStatus::kGone},
        {MediaStatus::SettingNotSupported, RequestStatus::kBadRequest},
        {MediaStatus::SettingTemporarilyUnavailable, RequestStatus::kFailed},
        {MediaStatus::Aborted, RequestStatus::kFailed},
        {MediaStatus::Timeout, RequestStatus::kFailed},
        {MediaStatus::Failed, RequestStatus::kFailed},
        {static_cast<MediaStatus>(77), RequestStatus::kFailed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TimeShift::ToRequestStatus(c.status), c.expected) << c.status;
    }
}

// Both directions cut toward zero, not down. 23:59:58.4996 on the last day of 1969 is -1500400
// microseconds and becomes -1500000; rounding down would give -1501000.
TEST(TimeShiftTimeConversionTest, TimesKeepWholeMillisecondsOnly) {
    const struct {
        const char* name;
        Ptime time;
        int64_t expectedMicroseconds;
    } toTimePoint[] = {
        {"below a millisecond", TimeShiftTestTime("1970-01-01 00:00:00.000999"), 0},
        {"noon", TimeShiftTestTime("2023-11-15 12:00:00.123456"), kNoonMicroseconds + 123000},
        {"before 1970", TimeShiftTestTime("1969-12-31 23:59:58.4996"), -1500000},
        {"positive infinity", Ptime(boost::posix_time::pos_infin), 9223372036854775000LL},
        {"not a date time", Ptime(boost::posix_time::not_a_date_time), 9223372036854775000LL},
        {"negative infinity", Ptime(boost::posix_time::neg_infin), -9223372036854775000LL},
    };
    // The special times have no count of their own, so they saturate: the largest int64_t,
    // 9223372036854775807, cut to whole milliseconds is 9223372036854775000. Not-a-date-time
    // shares that value with positive infinity.
    for (const auto& c : toTimePoint) {
        EXPECT_EQ(TimeShift::ToTimePoint(c.time).time_since_epoch().count(), c.expectedMicroseconds) << c.name;
    }
    const struct {
        const char* name;
        int64_t microseconds;
        Ptime expected;
    } toTime[] = {
        {"cut to the millisecond", kNoonMicroseconds + 5678901, TimeShiftTestTime("2023-11-15 12:00:05.678")},
        {"cut toward 1970", -1500400, TimeShiftTestTime("1969-12-31 23:59:58.500")},
        {"epoch", 0, TimeShiftTestTime("1970-01-01 00:00:00")},
    };
    // Noon plus 5678901 microseconds is 12:00:05.678901, and the last three digits are dropped.
    for (const auto& c : toTime) {
        EXPECT_EQ(TimeShift::ToTime(TimeShiftTestTimePoint(c.microseconds)), c.expected) << c.name;
    }
}

// The expected option values are the ones the TimeShiftRig constructor sets, so a change there has
// to be matched in this text.
TEST(TimeShiftObjectTest, PrintsItsOptionsStartTimeAndLimit) {
    TimeShiftRig rig;
    const auto timeShift = rig.Create();
    const std::string before = Printed(*timeShift);
    EXPECT_NE(before.find("TimeShift[this="), std::string::npos) << before;
    EXPECT_NE(before.find(", options=TimeShiftOptions[viewportSizeBasedRenditionSelectionEnabled=0, "
                          "lowerBandwidthWhileSeekingEnabled=0, chunkRetrievalTimeout=2500ms], "
                          "segmentStartTime=N/A, currentBandwidthLimit=N/A]"),
              std::string::npos)
        << before;

    rig.startTimes->OnNext(TimeShiftTestTimePoint(kNoonMicroseconds + 123456));
    const auto handle = timeShift->LimitBandwidth(750000);
    const std::string after = Printed(*timeShift);
    EXPECT_NE(after.find("segmentStartTime=2023-11-15T12:00:00.123"), std::string::npos) << after;
    // The start time was pushed with 123456 microseconds; finding those digits would mean that the
    // part below a millisecond reached the output.
    EXPECT_EQ(after.find("123456"), std::string::npos) << after;
    EXPECT_NE(after.find("currentBandwidthLimit=750000]"), std::string::npos) << after;
}

TEST(TimeShiftObjectTest, KnownStartTimeIsReturnedAtOnceAtMillisecondPrecision) {
    TimeShiftRig rig;
    const auto timeShift = rig.Create();
    rig.startTimes->OnNext(TimeShiftTestTimePoint(kNoonMicroseconds + 123456));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(timeShift->GetStartTime().time_since_epoch().count(), kNoonMicroseconds + 123000);
    // The time limit tells an immediate answer from one that had to wait for a value.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(1));
    ASSERT_TRUE(rig.segmentFactory->startTime);
}

// GetStartTime blocks its caller until a start time is there, so the value has to come from a
// second thread.
TEST(TimeShiftObjectTest, StartTimeArrivingLaterEndsTheWait) {
    TimeShiftRig rig;
    const auto timeShift = rig.Create();
    std::thread late([&rig] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        rig.startTimes->OnNext(TimeShiftTestTimePoint(kNoonMicroseconds));
    });
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(timeShift->GetStartTime().time_since_epoch().count(), kNoonMicroseconds);
    // Expectations that let the test go on matter here: a fatal assertion would return before the
    // join, and destroying a joinable std::thread terminates the process.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    late.join();
}

TEST(TimeShiftObjectTest, StartTimeFailureIsReportedWithTheSharedConversion) {
    TimeShiftRig rig;
    const auto timeShift = rig.Create();
    rig.startTimes->OnError(MediaStatus::DeviceBusy);
    ASSERT_TRUE(timeShift->GetObservableFailure()->HasValue());
    EXPECT_EQ(timeShift->GetObservableFailure()->GetValue(),
              MediaStatusConverter::ConvertMediaStatusToRequestStatus(MediaStatus::DeviceBusy));
    // TimeShift::ToRequestStatus turns DeviceBusy into kFailed, so a result other than kFailed
    // shows that the shared converter was used and not the time shift's own table.
    EXPECT_NE(timeShift->GetObservableFailure()->GetValue(), RequestStatus::kFailed);
}

// The segment's ready subject already starts at false, yet the property stays without a value
// until the first true; after that, repeated values are dropped.
TEST(TimeShiftObjectTest, ReadinessPassesChangesOnlyAndStartsWithTheFirstTrue) {
    TimeShiftRig rig;
    const tavrin::test::CapturingLogSink log;
    const auto timeShift = rig.Create();
    std::vector<std::unique_ptr<tavrin::common::Disposable>> keep;
    std::vector<bool> values;
    Record(timeShift->GetObservableReadyForPlaybackStatus(), &keep, &values);
    EXPECT_FALSE(timeShift->GetObservableReadyForPlaybackStatus()->HasValue());
    // The leading false is swallowed, the second true and the second false are repeats, which
    // leaves true, false, true.
    for (const bool ready : {false, true, true, false, false, true}) {
        rig.segment->ready->OnNext(ready);
    }
    EXPECT_EQ(values, (std::vector<bool>{true, false, true}));
    size_t lines = 0;
    for (const auto& line : log.Lines()) {
        lines += line.message.find(": Ready status updated to [") != std::string::npos ? 1 : 0;
    }
    // One log line per value passed on, so suppressed repeats must not be logged either.
    EXPECT_EQ(lines, 3u);
}

TEST(TimeShiftObjectTest, ReadinessFailureSetsTheMappedFailure) {
    const struct {
        MediaStatus error;
        RequestStatus expected;
    } cases[] = {
        {MediaStatus::Timeout, RequestStatus::kFailed},
        {MediaStatus::SettingNotSupported, RequestStatus::kBadRequest},
        {MediaStatus::DeviceNotFound, RequestStatus::kGone},
        {MediaStatus::DeviceBusy, RequestStatus::kFailed},
    };
    // A fresh rig per case keeps a failure set by one case from satisfying the next.
    for (const auto& c : cases) {
        TimeShiftRig rig;
        const tavrin::test::CapturingLogSink log;
        const auto timeShift = rig.Create();
        rig.segment->ready->OnNext(true);
        rig.segment->ready->OnError(c.error);
        ASSERT_TRUE(timeShift->GetObservableFailure()->HasValue()) << c.error;
        EXPECT_EQ(timeShift->GetObservableFailure()->GetValue(), c.expected) << c.error;
        // The error is reported through the failure property alone; readiness keeps its last value
        // instead of falling back to false.
        EXPECT_TRUE(timeShift->GetObservableReadyForPlaybackStatus()->GetValue()) << c.error;
        EXPECT_TRUE(log.Contains(": Ready observable has failed with error [")) << c.error;
    }
}

// Noon plus 7.123999 seconds is cut to 7123000 microseconds after noon. Positive infinity is
// passed on as the saturated time point instead of being dropped.
TEST(TimeShiftObjectTest, PlaybackHeadIsTheMillisecondTimePoint) {
    TimeShiftRig rig;
    const auto timeShift = rig.Create();
    EXPECT_FALSE(timeShift->GetObservablePlaybackHead()->HasValue());
    rig.playbackTimes->OnNext(TimeShiftTestTime("2023-11-15 12:00:07.123999"));
    EXPECT_EQ(timeShift->GetObservablePlaybackHead()->GetValue().time_since_epoch().count(),
              kNoonMicroseconds + 7123000);
    rig.playbackTimes->OnNext(Ptime(boost::posix_time::pos_infin));
    EXPECT_EQ(timeShift->GetObservablePlaybackHead()->GetValue().time_since_epoch().count(), 9223372036854775000LL);
}

// The order under test is: clear the ended property, then call the start callback. The rig notes
// the ended value at the moment of that call, which is why endedValues has to be recorded before
// the playout starts.
TEST(TimeShiftObjectTest, NewChunkMediaStreamClearsTheEndThenAsksTheRenderer) {
    TimeShiftRig rig(true, 600000);
    const auto timeShift = rig.Create();
    std::vector<std::unique_ptr<tavrin::common::Disposable>> keep;
    Record(timeShift->GetObservableEnded(), &keep, &rig.endedValues);
    std::vector<boost::optional<system::BitsPerSecond>> limits;
    auto limitSubscription = timeShift->GetObservableBandwidthLimit()->Subscribe(
        observable::Subscriber<boost::optional<system::BitsPerSecond>, std::exception>(
            [&limits](const boost::optional<system::BitsPerSecond>& limit) { limits.push_back(limit); }));

    // The second packet must not report the end again, so one true is expected for the two.
    rig.lastPackets->OnNext(nullptr);
    rig.lastPackets->OnNext(nullptr);
    ASSERT_EQ(rig.endedValues, (std::vector<bool>{true}));
    rig.startAnswer = RequestStatus::kOk;
    rig.segmentFactory->startPlayout(nullptr);
    // The renderer is asked only after the end was cleared.
    EXPECT_EQ(rig.endFlagAtStart, (std::vector<bool>{false}));
    EXPECT_FALSE(timeShift->GetObservableFailure()->HasValue());
    // By now the limit has been seen at the 600000 handed to the rig and then lifted, which shows
    // as an empty optional.
    ASSERT_EQ(limits.size(), 2u);
    EXPECT_EQ(limits[0], system::BitsPerSecond(600000));
    EXPECT_FALSE(limits[1]);

    // The rig reads startAnswer at each call, so the second start is refused, and the refusal
    // becomes the failure as it stands.
    rig.startAnswer = RequestStatus::kConflict;
    rig.segmentFactory->startPlayout(nullptr);
    EXPECT_EQ(timeShift->GetObservableFailure()->GetValue(), RequestStatus::kConflict);

    rig.segmentFactory->stopped();
    EXPECT_EQ(rig.stops, 1);
}

TEST(TimeShiftObjectTest, CallbacksAfterDestructionDoNothing) {
    TimeShiftRig rig;
    // The returned pointer is dropped on purpose of the reset below: the rig's own pointer is then
    // the one the test holds, and resetting it destroys the time shift.
    rig.Create();
    // Copies taken while the time shift lives stand for callers that still hold the callbacks
    // after its end.
    const auto startPlayout = rig.segmentFactory->startPlayout;
    const auto stopped = rig.segmentFactory->stopped;
    EXPECT_EQ(rig.application->ReleasedRegistrations(), 0u);
    rig.timeShift.reset();
    startPlayout(nullptr);
    stopped();
    rig.segment->ready->OnNext(true);
    rig.lastPackets->OnNext(nullptr);
    EXPECT_TRUE(rig.endFlagAtStart.empty());
    EXPECT_EQ(rig.stops, 0);
    // Destroying the time shift has to end its background registration, and to do so once.
    EXPECT_EQ(rig.application->ReleasedRegistrations(), 1u);
    // A platform that still calls the listener finds it dead, and nothing is paused.
    EXPECT_EQ(rig.application->EnterBackground(), 0u);
    EXPECT_TRUE(rig.segment->States().empty());
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
