/*
 * Checks that the null render devices ignore whatever is done to them, whichever builder made
 * them. Both tests build devices and pass them to ExpectDoesNothing, which registers handlers on
 * the device's state, raises the events and renders payloads. The player builder also reports,
 * through debug assertions, that it cannot use what it was given, and still returns a device.
 */
#include "CommonTest/ExpectedDebugAssertions.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/System/Uri.h"
#include "Media/IRenderDevice.h"
#include "Media/IRenderDeviceState.h"
#include "Media/NullPlayerRenderDeviceBuilder.h"
#include "Media/NullRenderDeviceBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

// Registers a handler of every kind, raises every event and renders media and control payloads:
// nothing is kept, nothing runs.
void ExpectDoesNothing(IRenderDevice& device) {
    const auto state = device.GetState();
    // A failed ASSERT leaves only this helper, and the caller runs on. It also needs a function
    // returning void.
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(device.GetState(), state);
    EXPECT_EQ(device.GetRenderDeviceControls(), nullptr);

    // One counter serves the three handlers, so a single check at the end covers them.
    int calls = 0;
    auto failure = state->RegisterFailureEventHandler([&calls](const RenderDeviceFailureType&, const std::string&) {
        ++calls;
        return true;
    });
    auto status = state->RegisterPlaybackStatusChangedEventHandler([&calls](const RenderDevicePlaybackStatus&) {
        ++calls;
        return true;
    });
    auto time = state->RegisterStreamTimeChangedEventHandler([&calls](const std::chrono::microseconds&) {
        ++calls;
        return true;
    });
    // A null registration tells the caller that there is nothing to hold or release.
    EXPECT_EQ(failure, nullptr);
    EXPECT_EQ(status, nullptr);
    EXPECT_EQ(time, nullptr);
    state->OnFailureEvent(static_cast<RenderDeviceFailureType>(0), "failed");
    state->OnPlaybackStatusChangedEvent(static_cast<RenderDevicePlaybackStatus>(0));
    state->OnStreamTimeChangedEvent(std::chrono::microseconds(5));
    device.Render(pipeline::test::MakeVideo(1));
    device.Render(pipeline::test::MakeControl(2));
    // Checked last, after the events and both renders, so a handler run by either would show.
    EXPECT_EQ(calls, 0);
}

TEST(NullRenderDevicesTest, EveryBuildYieldsADeviceOfItsOwnThatDoesNothing) {
    // Lives for the whole test because the player builder raises a debug assertion while building,
    // as the next test shows.
    const tavrin::test::ExpectedDebugAssertions checks;
    const std::vector<std::pair<const char*, std::shared_ptr<IRenderDeviceBuilder>>> builders = {
        {"render device builder", std::make_shared<NullRenderDeviceBuilder>()},
        {"player render device builder", std::make_shared<NullPlayerRenderDeviceBuilder>()},
    };
    for (const auto& builder : builders) {
        SCOPED_TRACE(builder.first);
        const auto first = builder.second->BuildRenderDevice();
        const auto second = builder.second->BuildRenderDevice();
        ASSERT_NE(first, nullptr);
        EXPECT_NE(first, second);
        // The states must differ as well: devices sharing one would not be independent.
        EXPECT_NE(first->GetState(), second->GetState());
        ExpectDoesNothing(*first);
    }
}

TEST(NullRenderDevicesTest, ThePlayerBuilderSaysItCannotPlayAndBuildsANullDevice) {
    const pipeline::test::ScopedUnthrottledChecks unthrottled;
    const tavrin::test::ExpectedDebugAssertions checks;
    NullPlayerRenderDeviceBuilder builder;
    const system::Uri playlist("https://example.com/live/playlist.m3u8");
    const system::Uri certificate("https://example.com/widevine/certificate");

    const auto device = builder.WithPlaylist(playlist).WithWidevineServiceCertificate(certificate).BuildRenderDevice();

    // One each for the playlist, the certificate and the build. The three checks below account for
    // them all, so nothing else was raised. The count is taken before ExpectDoesNothing uses the
    // device.
    EXPECT_EQ(checks.Count(), 3u);
    EXPECT_EQ(checks.CountContaining("Cannot build renderer with playlist [https://example.com/live/playlist.m3u8]"),
              1u);
    EXPECT_EQ(checks.CountContaining("Cannot build renderer with Widevine certificate [https://example.com/widevine/"
                                     "certificate]"),
              1u);
    EXPECT_EQ(checks.CountContaining("Will return null render device"), 1u);
    ASSERT_NE(device, nullptr);
    ExpectDoesNothing(*device);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
