/*
 * Tests how the facade's time-shift and renderer wrappers pass calls and values to and from the
 * core. The first test reads the fixed state of a null time shift through the wrapper and calls
 * its operations. The second puts the renderer wrapper over a mock and checks the conversion
 * between seconds and whole milliseconds, using the same null time shift as the result of the
 * mocked seeks.
 */
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Facade/TavrinDisposableWrapper.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinRendererWrapper.h"
#include "Sdk/Facade/TavrinTimeShiftWrapper.h"

#include "Api/Kovra/NullTimeShift.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "SdkTest/MockRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace tavrin {
namespace facade {
namespace {

using ::testing::_;
using ::testing::ByMove;
using ::testing::NiceMock;
using ::testing::Return;
using TimePoint = tavrin::kovra::TimeShift::TimePoint;

// Built from the bottom up: the disposable factory goes into the observable utilities, the
// observable factory and the time shift itself, and the property factory rests on the observables.
std::shared_ptr<tavrin::kovra::TimeShift> FacadeNullTimeShift() {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables), disposables);
    return std::make_shared<sdk::api::kovra::NullTimeShift>(
        disposables, std::make_shared<const sdk::api::common::ObservablePropertyFactory>(observables));
}

// The seconds are counted from the date type's epoch, and fractions are kept, so any cut to
// milliseconds happens in the wrapper under test.
TavrinDate FacadeDateAt(double seconds) {
    return TavrinDate(std::chrono::duration<TavrinTimeInterval>(seconds));
}

TEST(FacadeTimeShiftTest, ANullTimeShiftReadsAsNeverReadyFailedAndEndedAndItsOperationsDoNothing) {
    TavrinTimeShiftWrapper timeShift(FacadeNullTimeShift());
    EXPECT_EQ(timeShift.getObservableReadyForPlaybackStatus()->getValue(), std::optional<bool>(false));
    EXPECT_EQ(timeShift.getObservableEnded()->getValue(), std::optional<bool>(true));
    const auto failure = timeShift.getObservableFailure()->getValue();
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->status(), TavrinRequestStatus::Failed);

    timeShift.play();
    timeShift.pause();
    timeShift.loop(2.5);
    timeShift.stop();
    // Although nothing happens, seeking and limiting bandwidth still return an object and not
    // null.
    EXPECT_NE(timeShift.seek(2.5, TavrinSeekOrigin::Beginning), nullptr);
    EXPECT_NE(timeShift.seek(FacadeDateAt(1.0)), nullptr);
    EXPECT_NE(timeShift.limitBandwidth(1000), nullptr);
    // An origin outside the enumeration is refused even here, where a valid seek has no effect.
    EXPECT_THROW(timeShift.seek(1.0, static_cast<TavrinSeekOrigin>(3)), system::TavrinException);
    EXPECT_THROW(TavrinTimeShiftWrapper(nullptr), system::TavrinException);
}

// The renderer's seconds and dates reach the core in whole milliseconds, cut toward zero.
TEST(FacadeTimeShiftTest, SecondsAndDatesReachTheRendererInWholeMilliseconds) {
    const auto renderer = std::make_shared<NiceMock<sdk::test::MockRenderer>>();
    TavrinRendererWrapper wrapper(renderer);
    const auto nullTimeShift = FacadeNullTimeShift();

    struct Offset {
        double seconds;
        int64_t milliseconds;
    };
    // The small values tell cutting from rounding: 0.0019 s is 1.9 ms and must give 1, not 2,
    // while -0.0019 s must give -1, where rounding down would give -2.
    for (const Offset& offset : {Offset{2.5, 2500}, Offset{0.0019, 1}, Offset{-0.0019, -1}, Offset{2.0, 2000}}) {
        SCOPED_TRACE(offset.seconds);
        EXPECT_CALL(*renderer, Seek(std::chrono::milliseconds(offset.milliseconds), tavrin::kovra::SeekOrigin::End))
            .WillOnce(Return(nullTimeShift));
        EXPECT_NE(wrapper.seek(offset.seconds, TavrinSeekOrigin::End), nullptr);
        // The result is a unique_ptr, which cannot be copied, so ByMove hands it over; such an
        // action can serve only one call, hence a new expectation on each pass.
        EXPECT_CALL(*renderer, OverridePlayoutDelay(std::chrono::milliseconds(offset.milliseconds)))
            .WillOnce(Return(ByMove(std::make_unique<common::Disposable>())));
        EXPECT_NE(wrapper.overridePlayoutDelay(offset.seconds), nullptr);
    }
    // 1.0015 s after 1970 is 1001 ms: the sub-millisecond part is lost.
    EXPECT_CALL(*renderer, Seek(TimePoint(std::chrono::microseconds(1001000)))).WillOnce(Return(nullTimeShift));
    EXPECT_NE(wrapper.seek(FacadeDateAt(1.0015)), nullptr);

    // The opposite direction: the core's 1500 ms of lag reads as 1.5 seconds.
    EXPECT_CALL(*renderer, GetStats())
        .WillOnce(Return(tavrin::kovra::RendererStatistics{std::chrono::milliseconds(1500)}));
    EXPECT_DOUBLE_EQ(wrapper.stats().lag, 1.5);
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
