/*
 * Checks the callback setters of the renderer wrapper against a strict mock of the core renderer.
 * A table holds one function per setter: it saves what the wrapper gave the core, then plays the
 * core by invoking it, and a recorder collects the wrapper handed to the application. One test
 * runs the table with two live registrations and an empty one per row; another registers a frame
 * callback directly to look at the pointer passed through. Expectations must be in place before
 * the wrapper is called, as the strict mock fails a call it does not expect.
 */
#include "Sdk/Facade/TavrinRendererWrapper.h"

#include "SdkTest/MockRenderer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace facade {
namespace {

using ::testing::_;
using ::testing::Return;
using ::testing::SaveArg;
using ::testing::StrictMock;

using RendererCallbackCore = std::shared_ptr<StrictMock<sdk::test::MockRenderer>>;

// One registration of the renderer wrapper: registers a function that records the renderer it is handed (or an
// empty function), and calls back through what reached the core; returns whether the core got a function.
struct RendererCallbackKind {
    const char* name;
    // The expectation on the core setter is set inside the function, so one entry can be run
    // several times on the same core. The recorder keeps the raw handed pointer, which must
    // outlive the calls.
    std::function<bool(const RendererCallbackCore& core, TavrinRendererWrapper& wrapper, bool empty,
                       std::vector<std::shared_ptr<TavrinRendererWrapper>>* handed)>
        registerAndCall;
};

const std::vector<RendererCallbackKind>& RendererCallbackKinds() {
    // The entries capture nothing, so one static table can serve different cores and wrappers.
    static const std::vector<RendererCallbackKind> kinds = {
        {"render surface ready",
         [](const RendererCallbackCore& core, TavrinRendererWrapper& wrapper, bool empty, auto* handed) {
             tavrin::kovra::Renderer::RenderSurfaceReadyCallback coreCallback;
             // SaveArg writes into the local above, so the setter has to be called before this
             // function returns. On a repeated run gMock matches the newest expectation first, so
             // the used-up one from the run before does not get in the way.
             EXPECT_CALL(*core, SetRenderSurfaceReadyCallback(_)).WillOnce(SaveArg<0>(&coreCallback));
             wrapper.setRenderSurfaceReadyCallback(
                 empty ? TavrinRendererWrapper::RenderSurfaceReadyCallback()
                       : [handed](const std::shared_ptr<TavrinRendererWrapper>& renderer, const void*) {
                             handed->push_back(renderer);
                         });
             // Invoking an empty std::function throws std::bad_function_call, so an empty
             // registration skips the call and reports false.
             if (coreCallback) {
                 coreCallback(core, nullptr);
             }
             return static_cast<bool>(coreCallback);
         }},
        {"data quality changed",
         [](const RendererCallbackCore& core, TavrinRendererWrapper& wrapper, bool empty, auto* handed) {
             tavrin::kovra::Renderer::DataQualityChangedCallback coreCallback;
             EXPECT_CALL(*core, SetDataQualityChangedCallback(_)).WillOnce(SaveArg<0>(&coreCallback));
             wrapper.setDataQualityChangedCallback(
                 empty ? TavrinRendererWrapper::DataQualityChangedCallback()
                       : [handed](const std::shared_ptr<TavrinRendererWrapper>& renderer, TavrinDataQualityStatus,
                                  TavrinDataQualityReason) { handed->push_back(renderer); });
             if (coreCallback) {
                 // The wrapper has to turn both core enumerations into public ones before the
                 // recorder can run; the recorder then drops them, since this table looks only at
                 // the renderer.
                 coreCallback(core, tavrin::kovra::DataQualityStatus::AudioOnly,
                              tavrin::kovra::DataQualityReason::None);
             }
             return static_cast<bool>(coreCallback);
         }},
        {"last video frame rendered",
         [](const RendererCallbackCore& core, TavrinRendererWrapper& wrapper, bool empty, auto* handed) {
             tavrin::kovra::Renderer::LastVideoFrameRenderedReceivedCallback coreCallback;
             EXPECT_CALL(*core, SetLastVideoFrameRenderedReceivedCallback(_)).WillOnce(SaveArg<0>(&coreCallback));
             wrapper.setLastVideoFrameRenderedReceivedCallback(
                 empty ? TavrinRendererWrapper::LastVideoFrameRenderedReceivedCallback()
                       : [handed](const std::shared_ptr<TavrinRendererWrapper>& renderer, media::NativeFrame*) {
                             handed->push_back(renderer);
                         });
             if (coreCallback) {
                 coreCallback(core, nullptr);
             }
             return static_cast<bool>(coreCallback);
         }},
        {"video display dimensions changed",
         [](const RendererCallbackCore& core, TavrinRendererWrapper& wrapper, bool empty, auto* handed) {
             tavrin::kovra::Renderer::VideoDisplayDimensionsChangedCallback coreCallback;
             EXPECT_CALL(*core, SetVideoDisplayDimensionsChangedCallback(_)).WillOnce(SaveArg<0>(&coreCallback));
             wrapper.setVideoDisplayDimensionsChangedCallback(
                 empty ? TavrinRendererWrapper::VideoDisplayDimensionsChangedCallback()
                       : [handed](const std::shared_ptr<TavrinRendererWrapper>& renderer, const TavrinDimensions*) {
                             handed->push_back(renderer);
                         });
             if (coreCallback) {
                 // The core gives the dimensions as a value while the recorder receives a pointer
                 // to public dimensions; 640 by 360 is not checked.
                 coreCallback(core, tavrin::kovra::Dimensions{640, 360});
             }
             return static_cast<bool>(coreCallback);
         }},
    };
    return kinds;
}

// Each call hands a new wrapper, not the one registered on, which forwards to the same renderer; an empty
// function reaches the core empty, clearing that registration.
TEST(TavrinRendererCallbackTest, EveryCallHandsANewWrapperOverTheSameRenderer) {
    for (const RendererCallbackKind& kind : RendererCallbackKinds()) {
        SCOPED_TRACE(kind.name);
        const auto core = std::make_shared<StrictMock<sdk::test::MockRenderer>>();
        TavrinRendererWrapper wrapper(core);
        std::vector<std::shared_ptr<TavrinRendererWrapper>> handed;
        ASSERT_TRUE(kind.registerAndCall(core, wrapper, false, &handed));
        ASSERT_TRUE(kind.registerAndCall(core, wrapper, false, &handed));
        ASSERT_EQ(handed.size(), 2u);
        // Both wrappers are still held in handed, so different addresses prove two objects and not
        // one reused after release.
        EXPECT_NE(handed[0], handed[1]);
        EXPECT_NE(handed[0].get(), &wrapper);
        // The expectation sits on the shared core mock, so a true answer from handed[1] shows that
        // the call went through to it.
        EXPECT_CALL(*core, IsAudioMuted()).WillOnce(Return(true));
        EXPECT_TRUE(handed[1]->isAudioMuted());

        EXPECT_FALSE(kind.registerAndCall(core, wrapper, true, &handed));
        EXPECT_EQ(handed.size(), 2u);
    }
}

// The frame reaches the application as the very pointer the renderer handed over: no copy, no retain.
TEST(TavrinRendererCallbackTest, TheLastRenderedFrameCrossesAsItIs) {
    const auto core = std::make_shared<StrictMock<sdk::test::MockRenderer>>();
    TavrinRendererWrapper wrapper(core);
    tavrin::kovra::Renderer::LastVideoFrameRenderedReceivedCallback coreCallback;
    EXPECT_CALL(*core, SetLastVideoFrameRenderedReceivedCallback(_)).WillOnce(SaveArg<0>(&coreCallback));
    std::vector<media::NativeFrame*> frames;
    wrapper.setLastVideoFrameRenderedReceivedCallback(
        [&](const std::shared_ptr<TavrinRendererWrapper>&, media::NativeFrame* frame) { frames.push_back(frame); });
    ASSERT_TRUE(coreCallback);

    int first = 0;
    int second = 0;
    // The ints only lend two distinct addresses; nothing is read through them here. The null call
    // shows that a missing frame is delivered too and not dropped.
    coreCallback(core, &first);
    coreCallback(core, &second);
    coreCallback(core, nullptr);
    EXPECT_EQ(frames, (std::vector<media::NativeFrame*>{reinterpret_cast<media::NativeFrame*>(&first),
                                                        reinterpret_cast<media::NativeFrame*>(&second), nullptr}));

    // Without a Times clause gMock expects exactly one call, so this checks that the request is
    // forwarded once.
    EXPECT_CALL(*core, RequestLastVideoFrameRendered());
    wrapper.requestLastVideoFrameRendered();
}

}  // namespace
}  // namespace facade
}  // namespace tavrin
