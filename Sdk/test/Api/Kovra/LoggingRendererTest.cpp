/*
 * Checks that the renderer decorator forwards calls and logs them with the right scope and text,
 * overloads included, and that it wraps the callbacks registered through it. A mock serves the
 * table of forwarded calls, where each action notes the scope it runs in before it returns. A fake
 * that keeps its callbacks serves the callback tests, since it can raise them after the decorator
 * has been released. The wrapped callbacks must log each invocation and give the application a
 * decorated renderer, while empty callbacks must reach the renderer empty.
 */
#include "Api/Kovra/LoggingRenderer.h"

#include "FakeRenderer.h"
#include "LoggingDecoratorFixture.h"
#include "SdkTest/MockMediaStreamTrack.h"
#include "SdkTest/MockRenderer.h"

#include "Sdk/Api/TransparentDecoratorHelper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tavrin::kovra::Dimensions;
using tavrin::kovra::Renderer;
using tavrin::kovra::RendererStartStatus;
using tavrin::kovra::SeekOrigin;
using tavrin::sdk::api::TransparentDecoratorHelper;
using tavrin::sdk::api::kovra::LoggingRenderer;
using tavrin::sdk::test::MockMediaStreamTrack;
using tavrin::sdk::test::MockRenderer;
using tavrin::sdk::test::PointerText;
using tavrin::sdk::test::RecordedLog;
using tavrin::sdk::test::RecordText;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

class LoggingRendererTest : public tavrin::sdk::test::LoggingDecoratorFixture {
public:
    // The mock must be constructed first, as the decorator takes it in its initialiser. NiceMock
    // silences gMock's warnings for the getters that printing calls without an expectation.
    std::shared_ptr<NiceMock<MockRenderer>> inner_ = std::make_shared<NiceMock<MockRenderer>>();
    std::shared_ptr<LoggingRenderer> decorator_ = std::make_shared<LoggingRenderer>(inner_, logger_);
};

// Has the inner renderer note the scope it runs in and return the value.
template <typename T>
std::function<T()> NotingScope(LoggingRendererTest& test, T value) {
    // The value is copied into the function while the fixture is held by reference, so the
    // function may outlive the value's source but not the test.
    return [&test, value] {
        test.RecordInnerScope();
        return value;
    };
}

// This overload serves void methods. Both overloads return a function without parameters, so they
// fit Invoke directly for methods without arguments. Where a method takes arguments, the rows use
// a lambda that accepts them and calls the result at once, hence the trailing empty parentheses.
std::function<void()> NotingScope(LoggingRendererTest& test) {
    return [&test] { test.RecordInnerScope(); };
}

TEST_F(LoggingRendererTest, ForwardsEachCallBetweenAnEntryAndAnExitRecordInTheOperationsScope) {
    const auto track = std::make_shared<MockMediaStreamTrack>();
    // This is a made-up address that the tests pass along, compare and print. It must never be
    // dereferenced.
    const void* surface = reinterpret_cast<const void*>(0x5000);
    // The value is 1700000000 seconds plus 123456 microseconds after the epoch, which is
    // 2023-11-14T22:13:20.123456Z. The last three digits would be lost if the time were cut to
    // milliseconds on its way to the renderer or into the log.
    const Renderer::TimePoint at{std::chrono::microseconds(1700000000123456)};
    const std::vector<tavrin::sdk::test::ForwardedCall<LoggingRendererTest>> cases = {
        {"SetRenderSurfaceReadyCallback",
         [](LoggingRendererTest& test) {
             // The renderer receives the decorator's wrapper here, so the row checks that it is
             // callable and leaves its behaviour to the callback test further down.
             EXPECT_CALL(*test.inner_, SetRenderSurfaceReadyCallback(_))
                 .WillOnce(Invoke([&test](const Renderer::RenderSurfaceReadyCallback& callback) {
                     NotingScope(test)();
                     EXPECT_TRUE(callback);
                 }));
             test.decorator_->SetRenderSurfaceReadyCallback([](const std::shared_ptr<Renderer>&, const void*) {});
         },
         "Renderer::SetRenderSurfaceReadyCallback", "+ callback=[true]", "="},
        {"SetDataQualityChangedCallback",
         [](LoggingRendererTest& test) {
             // This row checks the flag in the log and ignores the callback that arrives. That an
             // empty one really stays empty is checked by the last test, against the fake.
             EXPECT_CALL(*test.inner_, SetDataQualityChangedCallback(_)).WillOnce(Invoke([&test](const auto&) {
                 NotingScope(test)();
             }));
             test.decorator_->SetDataQualityChangedCallback(nullptr);
         },
         "Renderer::SetDataQualityChangedCallback", "+ callback=[false]", "="},
        {"SetLastVideoFrameRenderedReceivedCallback",
         [](LoggingRendererTest& test) {
             EXPECT_CALL(*test.inner_, SetLastVideoFrameRenderedReceivedCallback(_))
                 .WillOnce(Invoke([&test](const auto&) { NotingScope(test)(); }));
             test.decorator_->SetLastVideoFrameRenderedReceivedCallback(nullptr);
         },
         "Renderer::SetLastVideoFrameRenderedReceivedCallback", "+ callback=[false]", "="},
        {"SetVideoDisplayDimensionsChangedCallback",
         [](LoggingRendererTest& test) {
             EXPECT_CALL(*test.inner_, SetVideoDisplayDimensionsChangedCallback(_))
                 .WillOnce(Invoke([&test](const auto&) { NotingScope(test)(); }));
             test.decorator_->SetVideoDisplayDimensionsChangedCallback(nullptr);
         },
         "Renderer::SetVideoDisplayDimensionsChangedCallback", "+ callback=[false]", "="},
        {"SetFrameReadyCallback",
         [track](LoggingRendererTest& test) {
             // The track is converted to the interface pointer that the method takes. Matching on
             // it proves that the renderer gets the caller's own track, not a decorated one.
             EXPECT_CALL(*test.inner_,
                         SetFrameReadyCallback(std::shared_ptr<tavrin::kovra::MediaStreamTrack>(track), _))
                 .WillOnce(Invoke([&test](const auto&, const Renderer::FrameReadyForProcessingCallback& callback) {
                     NotingScope(test)();
                     EXPECT_TRUE(callback);
                 }));
             test.decorator_->SetFrameReadyCallback(track, [](const tavrin::kovra::FrameNotification&) {});
         },
         "Renderer::SetFrameReadyCallback",
         "+ trackToReceiveFramesFrom=[MediaStreamTrack[Pointer=" + PointerText(track.get()) + "]], callback=[true]",
         "="},
        {"Start",
         [](LoggingRendererTest& test) {
             // Each start row returns a different status, so a result that was fixed or mixed up
             // between the overloads would show both in the return value and in the exit record.
             EXPECT_CALL(*test.inner_, Start()).WillOnce(Invoke(NotingScope(test, RendererStartStatus::Ok)));
             EXPECT_EQ(test.decorator_->Start(), RendererStartStatus::Ok);
         },
         "Renderer::Start", "+", "= > [Ok]"},
        {"StartOnSurface",
         [surface](LoggingRendererTest& test) {
             // Both Start overloads log under the scope Renderer::Start, and the surface in the
             // entry text is what tells them apart. The matcher on the surface also proves that
             // the decorator picks the overload with the argument and does not drop it.
             EXPECT_CALL(*test.inner_, Start(surface)).WillOnce(Invoke([&test](const void*) {
                 return NotingScope(test, RendererStartStatus::Conflict)();
             }));
             EXPECT_EQ(test.decorator_->Start(surface), RendererStartStatus::Conflict);
         },
         "Renderer::Start", "+ nativeVideoRenderSurface[" + PointerText(surface) + "]", "= > [Conflict]"},
        {"StartSuspended",
         [](LoggingRendererTest& test) {
             // The exit text of the two suspended starts is "=> [", while the other rows that log
             // a result use "= > [". Keep the difference when editing these rows, as the spelling
             // is part of the expectation.
             EXPECT_CALL(*test.inner_, StartSuspended())
                 .WillOnce(Invoke(NotingScope(test, RendererStartStatus::Timeout)));
             EXPECT_EQ(test.decorator_->StartSuspended(), RendererStartStatus::Timeout);
         },
         "Renderer::StartSuspended", "+", "=> [Timeout]"},
        {"StartSuspendedOnSurface",
         [surface](LoggingRendererTest& test) {
             EXPECT_CALL(*test.inner_, StartSuspended(surface)).WillOnce(Invoke([&test](const void*) {
                 return NotingScope(test, RendererStartStatus::BadRequest)();
             }));
             EXPECT_EQ(test.decorator_->StartSuspended(surface), RendererStartStatus::BadRequest);
         },
         "Renderer::StartSuspended", "+ nativeVideoRenderSurface[" + PointerText(surface) + "]", "=> [BadRequest]"},
        {"Stop",
         [](LoggingRendererTest& test) {
             EXPECT_CALL(*test.inner_, Stop()).WillOnce(Invoke(NotingScope(test)));
             test.decorator_->Stop();
         },
         "Renderer::Stop", "+", "="},
        {"UnmuteAudio",
         [](LoggingRendererTest& test) {
             EXPECT_CALL(*test.inner_, UnmuteAudio()).WillOnce(Invoke(NotingScope(test)));
             test.decorator_->UnmuteAudio();
         },
         "Renderer::UnmuteAudio", "+", "="},
        {"IsAudioMuted",
         [](LoggingRendererTest& test) {
             EXPECT_CALL(*test.inner_, IsAudioMuted()).WillOnce(Invoke(NotingScope(test, false)));
             EXPECT_FALSE(test.decorator_->IsAudioMuted());
         },
         "Renderer::IsAudioMuted", "+", "= > [false]"},
        {"RequestLastVideoFrameRendered",
         [](LoggingRendererTest& test) {
             EXPECT_CALL(*test.inner_, RequestLastVideoFrameRendered()).WillOnce(Invoke(NotingScope(test)));
             test.decorator_->RequestLastVideoFrameRendered();
         },
         "Renderer::RequestLastVideoFrameRendered", "+", "="},
        {"GetVideoDisplayDimensions",
         [](LoggingRendererTest& test) {
             EXPECT_CALL(*test.inner_, GetVideoDisplayDimensions())
                 .WillOnce(Invoke(NotingScope(test, Dimensions{1280, 720})));
             // The extra parentheses keep the comma inside the braces from splitting the macro's
             // arguments.
             EXPECT_EQ(test.decorator_->GetVideoDisplayDimensions(), (Dimensions{1280, 720}));
         },
         "Renderer::GetVideoDisplayDimensions", "+", "= > [Dimensions[width=1280, height=720]]"},
        {"OverridePlayoutDelay",
         [](LoggingRendererTest& test) {
             // The method returns a handle, yet its exit record is a bare "=". Rows whose calls
             // return handles expect no value in the log, whether the handle is null or not.
             EXPECT_CALL(*test.inner_, OverridePlayoutDelay(std::chrono::milliseconds(250)))
                 .WillOnce(Invoke([&test](const std::chrono::milliseconds&) {
                     NotingScope(test)();
                     return nullptr;
                 }));
             EXPECT_EQ(test.decorator_->OverridePlayoutDelay(std::chrono::milliseconds(250)), nullptr);
         },
         "Renderer::OverridePlayoutDelay", "+ desiredPlayoutDelay[250ms]", "="},
        {"IsSeekable",
         [](LoggingRendererTest& test) {
             EXPECT_CALL(*test.inner_, IsSeekable()).WillOnce(Invoke(NotingScope(test, true)));
             EXPECT_TRUE(test.decorator_->IsSeekable());
         },
         "Renderer::IsSeekable", "+", "= > [true]"},
        {"SeekToATime",
         [at](LoggingRendererTest& test) {
             // Returning null keeps the row short and also shows that the decorator passes a null
             // handle back as null.
             EXPECT_CALL(*test.inner_, Seek(at)).WillOnce(Invoke([&test](const Renderer::TimePoint&) {
                 NotingScope(test)();
                 return nullptr;
             }));
             EXPECT_EQ(test.decorator_->Seek(at), nullptr);
         },
         "Renderer::Seek", "+ time[2023-11-14T22:13:20.123456Z]", "="},
        {"SeekByAnOffset",
         [](LoggingRendererTest& test) {
             // The negative offset from End means a point 1.5 seconds before the end. The sign has
             // to survive both the forwarding and the text, which is expected as -1500ms.
             EXPECT_CALL(*test.inner_, Seek(std::chrono::milliseconds(-1500), SeekOrigin::End))
                 .WillOnce(Invoke([&test](const std::chrono::milliseconds&, SeekOrigin) {
                     NotingScope(test)();
                     return nullptr;
                 }));
             EXPECT_EQ(test.decorator_->Seek(std::chrono::milliseconds(-1500), SeekOrigin::End), nullptr);
         },
         "Renderer::Seek", "+ offset[-1500ms], origin[End]", "="},
    };
    ExpectEachCallForwarded(cases, *inner_);
}

TEST_F(LoggingRendererTest, AnExceptionLeavesOnlyTheEntryRecord) {
    // The return type must be written out. A lambda whose body just throws is deduced to return
    // void, which does not fit a method that returns a status.
    EXPECT_CALL(*inner_, Start()).WillOnce(Invoke([]() -> RendererStartStatus { throw std::runtime_error("failed"); }));
    EXPECT_THROW(decorator_->Start(), std::runtime_error);
    // No result is logged, because the wrapped call never produced one.
    ExpectRecords({{"Renderer::Start", "+"}});
}

TEST_F(LoggingRendererTest, PrintsAsTheInnermostRendererAskingOnlyIt) {
    ON_CALL(*inner_, IsAudioMuted()).WillByDefault(Return(false));
    ON_CALL(*inner_, GetVideoDisplayDimensions()).WillByDefault(Return(Dimensions{320, 180}));
    const std::shared_ptr<Renderer> twice = std::make_shared<LoggingRenderer>(decorator_, logger_);
    // The dimensions print as a nested text with brackets of their own, which is why the expected
    // string ends in two closing brackets. Mute state and size must come from inner_, below both
    // decorators.
    const std::string expected = "Renderer[Pointer=" + PointerText(inner_.get()) +
                                 ", AudioMuted=false, VideoDisplayDimensions=Dimensions[width=320, height=180]]";
    EXPECT_EQ(RecordText(twice), expected);
    EXPECT_EQ(RecordText(static_cast<const tavrin::system::IPrintable&>(*decorator_)), expected);
    // A null renderer prints its pointer and nothing more, since its mute state and size cannot be
    // read.
    EXPECT_EQ(RecordText(std::shared_ptr<Renderer>()), "Renderer[Pointer=" + PointerText(nullptr) + "]");
    EXPECT_EQ(TransparentDecoratorHelper::Unwrap(twice), inner_);
    // The getters were read for the texts above, so an empty log proves that they were asked on
    // the wrapped renderer and not through a logging layer.
    EXPECT_TRUE(log_.Records().empty());
}

TEST_F(LoggingRendererTest, WrappedCallbacksLogEachInvocationAndHandTheApplicationANewDecorator) {
    // The test needs a renderer that stores its callbacks and can raise them on demand, so it
    // builds its own decorator around a fake and leaves the fixture's pair unused.
    const auto fake = std::make_shared<tavrin::sdk::test::FakeRenderer>();
    fake->muted = true;
    // This size differs from the 1280 by 720 raised later. The last event therefore shows 640 by
    // 360 in the renderer's text and 1280 by 720 as the reported dimensions, and a mix-up of the
    // two would be noticed.
    fake->dimensions = Dimensions{640, 360};
    auto decorator = std::make_shared<LoggingRenderer>(fake, logger_);
    std::vector<std::shared_ptr<Renderer>> received;
    decorator->SetRenderSurfaceReadyCallback(
        [&](const std::shared_ptr<Renderer>& renderer, const void*) { received.push_back(renderer); });
    decorator->SetDataQualityChangedCallback(
        [&](const std::shared_ptr<Renderer>& renderer, const tavrin::kovra::DataQualityStatus&,
            const tavrin::kovra::DataQualityReason&) { received.push_back(renderer); });
    decorator->SetLastVideoFrameRenderedReceivedCallback(
        [&](const std::shared_ptr<Renderer>& renderer, void*) { received.push_back(renderer); });
    decorator->SetVideoDisplayDimensionsChangedCallback(
        [&](const std::shared_ptr<Renderer>& renderer, const Dimensions&) { received.push_back(renderer); });
    // Drops the records of the four registrations, so that the comparison below sees nothing but
    // the callbacks.
    log_.Clear();
    // The renderer may call back after the application released the decorator.
    decorator.reset();

    const void* surface = reinterpret_cast<const void*>(0x5000);
    void* frame = reinterpret_cast<void*>(0x6000);
    // The wrappers now run without the decorator that made them. They must hold whatever they need
    // for logging and for building a new decorator themselves, and may not refer back to the
    // released one.
    fake->RaiseRenderSurfaceReady(surface);
    fake->RaiseDataQualityChanged(tavrin::kovra::DataQualityStatus::All, tavrin::kovra::DataQualityReason::None);
    fake->RaiseLastVideoFrameRendered(frame);
    fake->RaiseVideoDisplayDimensionsChanged(Dimensions{1280, 720});

    const std::string renderer = "Renderer[Pointer=" + PointerText(fake.get()) +
                                 ", AudioMuted=true, VideoDisplayDimensions=Dimensions[width=640, height=360]]";
    const std::string surfaceScope = "Renderer::SetRenderSurfaceReadyCallback.RenderSurfaceReadyCallback";
    const std::string qualityScope = "Renderer::SetDataQualityChangedCallback.DataQualityChangedCallback";
    const std::string frameScope =
        "Renderer::SetLastVideoFrameRenderedReceivedCallback.LastVideoFrameRenderedReceivedCallback";
    const std::string dimensionsScope =
        "Renderer::SetVideoDisplayDimensionsChangedCallback.VideoDisplayDimensionsChangedCallback";
    // The scope joins the registering method and the callback type with a dot, so a record tells
    // which registration it came from. The raise order above fixes the order of these pairs.
    ExpectRecords({
        {surfaceScope, "+ renderer=[" + renderer + "], renderSurface=[" + PointerText(surface) + "]"},
        {surfaceScope, "="},
        {qualityScope, "+ renderer=[" + renderer + "], status=[All], reason=[None]"},
        {qualityScope, "="},
        {frameScope, "+ renderer=[" + renderer + "], nativeVideoFrame=[" + PointerText(frame) + "]"},
        {frameScope, "="},
        {dimensionsScope, "+ renderer=[" + renderer + "], displayDimensions=[Dimensions[width=1280, height=720]]"},
        {dimensionsScope, "="},
    });
    // This has to be an ASSERT, because the element accesses below would read out of range if a
    // callback had not arrived.
    ASSERT_EQ(received.size(), 4u);
    // Each callback must deliver a decorator and not the fake itself, so that calls the
    // application makes on it are logged too. Unwrapping has to lead straight back to the fake.
    for (const auto& wrapped : received) {
        EXPECT_NE(wrapped, fake);
        EXPECT_EQ(TransparentDecoratorHelper::Unwrap(wrapped), fake);
    }
    // The vector keeps both decorators alive, so an address cannot have been reused and the
    // inequality proves that they are separate objects.
    EXPECT_NE(received[0], received[1]);
}

TEST_F(LoggingRendererTest, EmptyCallbacksReachTheRendererEmpty) {
    const auto fake = std::make_shared<tavrin::sdk::test::FakeRenderer>();
    // The decorator sits on the stack here, so the four setters must work without a shared_ptr
    // owning it.
    LoggingRenderer decorator(fake, logger_);
    decorator.SetRenderSurfaceReadyCallback(nullptr);
    decorator.SetDataQualityChangedCallback(nullptr);
    decorator.SetLastVideoFrameRenderedReceivedCallback(nullptr);
    decorator.SetVideoDisplayDimensionsChangedCallback(nullptr);
    // If the decorator wrapped an empty callback, the renderer would hold something callable and
    // could no longer tell that the application wants no notification. Each of the four setters
    // needs its own check for this.
    EXPECT_FALSE(fake->renderSurfaceReady);
    EXPECT_FALSE(fake->dataQualityChanged);
    EXPECT_FALSE(fake->lastVideoFrameRendered);
    EXPECT_FALSE(fake->videoDisplayDimensionsChanged);
}

}  // namespace
