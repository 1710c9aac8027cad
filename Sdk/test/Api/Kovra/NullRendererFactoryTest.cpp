/*
 * Pins down what the null renderer, the null time shift and the destruction-notifying decorator
 * do. The fixture gets its renderer from a factory call with null and empty arguments and records
 * the log, so a test can tie one call to one warning. The null time shift is tested without the
 * fixture, mostly by reading the values its observables hand over while a subscription is being
 * made. The last test wraps a counting subclass of the null time shift to show that the decorator
 * forwards calls and runs its callback before it lets go of the wrapped object.
 */
#include "Api/Kovra/NotifyOnDestructionTimeShiftDecorator.h"
#include "Api/Kovra/NullRendererFactory.h"
#include "Api/Kovra/NullTimeShift.h"

#include "CommonTest/FailureOf.h"
#include "SdkTest/RecordedLog.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Sdk/Kovra/MediaStreamTrack.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/TimeShift.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using tavrin::common::RequestStatus;
using tavrin::kovra::Renderer;
using tavrin::kovra::RendererStartStatus;
using tavrin::kovra::SeekOrigin;
using tavrin::kovra::TimeShift;
using tavrin::sdk::api::kovra::NullRendererFactory;
using tavrin::sdk::api::kovra::NullTimeShift;
using tavrin::sdk::test::RecordedLog;
using tavrin::test::FailureOf;

// The recorder and the logger given to the factory are both built from this name. Keep them on the
// one constant, or the tests may look for warnings on a channel nobody writes to.
constexpr const char* kNullRendererFactoryChannel = "NullRendererTest";

// Collects only what the observable pushes before the function returns, because the subscription
// is a local that ends here. The callback holds a reference to values, so values must be declared
// before the subscription in order to outlive it.
template <typename T>
std::vector<T> Delivered(tavrin::common::Observable<T>& observable) {
    std::vector<T> values;
    const auto subscription = observable.Subscribe(
        [&values](const tavrin::common::ObservableChange<T>& change) { values.push_back(change.value); });
    return values;
}

class NullRendererFactoryTest : public ::testing::Test {
public:
    // Members are built in the order they are declared: the recorder first, then the disposable
    // factory that factory_ takes, then factory_ itself, which renderer_ calls. Moving one above
    // something it uses would read an unbuilt member.
    RecordedLog log_{kNullRendererFactoryChannel};
    std::shared_ptr<const tavrin::disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<const tavrin::disposable::DisposableFactory>();
    NullRendererFactory factory_{
        nullptr, disposableFactory_,
        std::make_shared<tavrin::logging::Logger>(kNullRendererFactoryChannel, boost::none, false)};
    // Accepts empty streams.
    std::shared_ptr<Renderer> renderer_ =
        factory_.Create(nullptr, nullptr, nullptr, nullptr, nullptr, boost::none, boost::none);
};

// Each case checks the returned value inside its call, while the loop below checks the log. All
// cases share one renderer, so callbacks registered by the early cases are still set while the
// later ones run.
TEST_F(NullRendererFactoryTest, EveryCallWarnsOnceAndAnswersItsFixedResult) {
    // Shared by the callbacks registered below through a reference; it has to stay 0 to the end,
    // since a null renderer never reports anything.
    int callbacks = 0;
    struct Case {
        std::function<void(Renderer&)> call;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {[&](Renderer& r) { r.SetRenderSurfaceReadyCallback([&](const auto&, const void*) { ++callbacks; }); },
         "SetRenderSurfaceReadyCallback called on null renderer"},
        {[&](Renderer& r) {
             r.SetDataQualityChangedCallback([&](const auto&, const auto&, const auto&) { ++callbacks; });
         },
         "SetDataQualityChangedCallback called on null renderer"},
        {[&](Renderer& r) { r.SetLastVideoFrameRenderedReceivedCallback([&](const auto&, void*) { ++callbacks; }); },
         "SetLastVideoFrameRenderedReceivedCallback called on null renderer"},
        {[&](Renderer& r) {
             r.SetVideoDisplayDimensionsChangedCallback([&](const auto&, const auto&) { ++callbacks; });
         },
         "SetVideoDisplayDimensionsChangedCallback called on null renderer"},
        {[&](Renderer& r) { r.SetFrameReadyCallback(nullptr, [&](const auto&) { ++callbacks; }); },
         "SetFrameReadyCallback called on null renderer"},
        {[](Renderer& r) { EXPECT_EQ(r.Start(), RendererStartStatus::Ok); }, "Start called on null renderer"},
        {[](Renderer& r) { EXPECT_EQ(r.Start(&r), RendererStartStatus::Ok); },
         "Start with render surface called on null renderer"},
        {[](Renderer& r) { EXPECT_EQ(r.StartSuspended(), RendererStartStatus::Ok); },
         "StartSuspended called on null renderer"},
        {[](Renderer& r) { EXPECT_EQ(r.StartSuspended(&r), RendererStartStatus::Ok); },
         "StartSuspended with render surface called on null renderer"},
        {[](Renderer& r) { r.Stop(); }, "Stop called on null renderer"},
        {[](Renderer& r) { r.MuteAudio(); }, "MuteAudio called on null renderer"},
        {[](Renderer& r) { r.UnmuteAudio(); }, "UnmuteAudio called on null renderer"},
        {[](Renderer& r) { EXPECT_FALSE(r.IsAudioMuted()); }, "IsAudioMuted called on null renderer"},
        {[](Renderer& r) { r.RequestLastVideoFrameRendered(); },
         "RequestLastVideoFrameRendered called on null renderer"},
        {[](Renderer& r) {
             const auto dimensions = r.GetVideoDisplayDimensions();
             EXPECT_EQ(dimensions.width, 0u);
             EXPECT_EQ(dimensions.height, 0u);
         },
         "GetVideoDisplayDimensions called on null renderer"},
        {[](Renderer& r) { EXPECT_EQ(r.GetStats().lag, std::chrono::milliseconds(0)); },
         "GetStats called on null renderer"},
        {[](Renderer& r) {
             // The observable is fetched once and kept, because a second fetch would log a second
             // warning and break the count of one per case. Asking the observable itself logs
             // nothing, even when GetValue fails.
             const auto first = r.GetObservablePlayoutDelay();
             EXPECT_FALSE(first->HasValue());
             EXPECT_EQ(first->GetValueOrDefault(), std::chrono::milliseconds(0));
             EXPECT_NE(FailureOf([&] { first->GetValue(); }).find("Null observable has no value"), std::string::npos);
         },
         "GetObservablePlayoutDelay called on null renderer"},
        {[](Renderer& r) { EXPECT_FALSE(r.IsSeekable()); }, "IsSeekable called on null renderer"},
        {[](Renderer& r) { EXPECT_NE(r.Seek(TimeShift::TimePoint()), nullptr); }, "Seek called on null renderer"},
        {[](Renderer& r) { EXPECT_NE(r.Seek(std::chrono::milliseconds(5), SeekOrigin::End), nullptr); },
         "Seek (relative) called on null renderer"},
    };
    for (const auto& test : cases) {
        // Drops what earlier cases logged, so the count of one below belongs to this call alone.
        log_.Clear();
        test.call(*renderer_);
        const auto records = log_.Records();
        // Must be an assertion that ends the test: with no record, reading records[0] below would
        // go past the end of the vector. The text tells which case failed.
        ASSERT_EQ(records.size(), 1u) << test.warning;
        EXPECT_EQ(records[0].level, tavrin::logging::LogLevel::Warn);
        EXPECT_EQ(records[0].message, test.warning);
    }
    // By now all five callbacks have been registered, so one more request for the last frame would
    // reach its callback if the renderer had kept it.
    renderer_->RequestLastVideoFrameRendered();
    EXPECT_EQ(callbacks, 0);
}

TEST_F(NullRendererFactoryTest, APlayoutDelayOverrideIsSilentAndItsHandleDoesNothing) {
    auto handle = renderer_->OverridePlayoutDelay(std::chrono::milliseconds(300));
    ASSERT_NE(handle, nullptr);
    // Releasing the handle comes before the log check, so that check covers both taking the
    // override and giving it back.
    handle.reset();
    EXPECT_TRUE(log_.Records().empty());
    // Each call makes a new observable. This line has to follow the check for an empty log, since
    // GetObservablePlayoutDelay writes a warning each time.
    EXPECT_NE(renderer_->GetObservablePlayoutDelay(), renderer_->GetObservablePlayoutDelay());
}

TEST(NullTimeShiftTest, ReportsNotReadyFailedAndEndedAndNeverChanges) {
    NullTimeShift timeShift(std::make_shared<const tavrin::disposable::DisposableFactory>(), nullptr);
    // The control calls come first, so the states read below also show that playing, pausing,
    // looping and stopping leave them as they were.
    timeShift.Play();
    timeShift.Pause();
    timeShift.Loop(std::chrono::milliseconds(100));
    timeShift.Stop();
    EXPECT_EQ(Delivered(*timeShift.GetObservableEnded()), std::vector<bool>{true});
    EXPECT_EQ(Delivered(*timeShift.GetObservableReadyForPlaybackStatus()), std::vector<bool>{false});
    EXPECT_EQ(Delivered(*timeShift.GetObservableFailure()), std::vector<RequestStatus>{RequestStatus::kFailed});
    // Nothing is delivered for the playback head, unlike the three observables above, which each
    // deliver one value at once. Its default is the zero time point.
    EXPECT_TRUE(Delivered(*timeShift.GetObservablePlaybackHead()).empty());
    EXPECT_FALSE(timeShift.GetObservablePlaybackHead()->HasValue());
    EXPECT_EQ(timeShift.GetObservablePlaybackHead()->GetValueOrDefault(), TimeShift::TimePoint());
    const auto seek = timeShift.Seek(std::chrono::milliseconds(10), SeekOrigin::Beginning);
    // Both forms of Seek return the same observable, whatever the target, and it has already
    // failed.
    EXPECT_EQ(seek, timeShift.Seek(TimeShift::TimePoint(std::chrono::microseconds(5))));
    EXPECT_EQ(Delivered(*seek), std::vector<RequestStatus>{RequestStatus::kFailed});
    EXPECT_EQ(timeShift.GetStartTime().time_since_epoch().count(), 0);
    EXPECT_NE(timeShift.LimitBandwidth(1000), nullptr);
}

// Counts pauses; knows whether it still exists.
class CountingTimeShift : public NullTimeShift {
public:
    // The flag belongs to the caller and must outlive this object, because the destructor writes
    // to it too. That lets a test read it after the object is gone.
    explicit CountingTimeShift(bool* alive) : NullTimeShift(nullptr, nullptr), alive_(alive) { *alive_ = true; }
    ~CountingTimeShift() override { *alive_ = false; }
    void Pause() override { ++pauses; }
    int pauses = 0;

private:
    bool* alive_;
};

TEST(NotifyOnDestructionTimeShiftDecoratorTest, ForwardsAndNotifiesOnceWhileTheTimeShiftStillExists) {
    bool alive = false;
    auto inner = std::make_shared<CountingTimeShift>(&alive);
    // Taken before inner is moved into the decorator. It owns nothing and may be used only until
    // the decorator is reset.
    const auto* counting = inner.get();
    std::vector<bool> aliveAtNotification;
    auto decorator = std::make_shared<tavrin::sdk::api::kovra::NotifyOnDestructionTimeShiftDecorator>(
        std::move(inner), [&] { aliveAtNotification.push_back(alive); });
    decorator->Pause();
    EXPECT_EQ(counting->pauses, 1);
    // The value true comes from the null time shift inside, so it shows that the decorator
    // forwards the observable as well as the call to Pause.
    EXPECT_EQ(decorator->GetObservableEnded()->GetValue(), true);
    EXPECT_TRUE(aliveAtNotification.empty());
    // The decorator is the last owner, so this destroys both objects. The callback must record
    // alive as true before the inner destructor sets it to false; in the reverse order the vector
    // would hold false.
    decorator.reset();
    EXPECT_EQ(aliveAtNotification, std::vector<bool>{true});
    EXPECT_FALSE(alive);
}

}  // namespace
