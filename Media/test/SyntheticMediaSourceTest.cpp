/*
 * Runs a media source on a reader worker fed by an endless frame provider and checks that rendered
 * payloads go to whichever device is attached at that moment. The provider sleeps and builds a
 * payload, the worker hands it to the source, and the source passes it to the device, whose
 * counter the tests poll. Since frames arrive while the tests attach and detach, each count is
 * compared with a reading taken after the switch, leaving room for one payload already under way.
 */
#include "Media/IPayloadProvider.h"
#include "Media/IRenderDevice.h"
#include "Media/MediaFrameReaderWorker.h"
#include "Media/SyntheticMediaSource.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace tavrin {
namespace media {
namespace {

class EndlessProvider : public IPayloadProvider {
public:
    // The sleep lasts at least 1 ms, so 1 kHz is the upper limit of the rate. The tests therefore
    // wait for counts and do not work them out from elapsed time.
    std::shared_ptr<pipeline::Payload> GetNextFrame() override {
        // 1 ms apart: a 1 kHz source on the real clock.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return pipeline::PayloadBuilder().WithMediaType(pipeline::MediaType::kVideo).BuildPayload();
    }
};

class CountingRenderDevice : public IRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>&) override { ++rendered; }
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return nullptr; }

    // Atomic because the tests read it while Render may be running on another thread.
    std::atomic<int> rendered{0};
};

class SyntheticMediaSourceTest : public ::testing::Test {
protected:
    std::shared_ptr<SyntheticMediaSource> Source() {
        // The source has to be owned by a shared_ptr before Start is called;
        // StartNeedsASharedOwner covers the other case.
        return std::make_shared<SyntheticMediaSource>(std::make_shared<MediaFrameReaderWorker>(
            std::make_shared<EndlessProvider>(), std::make_shared<tavrin::test::SettableTimeProvider>(),
            services_.threadFactory, std::chrono::microseconds(0), std::nullopt,
            MediaFrameReaderWorker::PayloadDispatchTiming::kImmediate));
    }

    tavrin::test::ThreadingTestServices services_;
};

TEST_F(SyntheticMediaSourceTest, PayloadsReachTheDeviceAttachedWhenTheyArriveAndNoOtherOne) {
    const auto source = Source();
    EXPECT_EQ(source->GetControls(), source->Unwrap());
    source->Start();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));  // consumed with nothing attached

    const auto device = std::make_shared<CountingRenderDevice>();
    source->Attach(device);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return device->rendered.load() > 3; }));
    source->RecoverSignal();
    source->Detach();
    const int afterDetach = device->rendered.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // At most the one payload that was being handed over when Detach ran.
    EXPECT_LE(device->rendered.load(), afterDetach + 1);

    // A device attached in place of another takes over at once, and after a restart as well.
    const auto next = std::make_shared<CountingRenderDevice>();
    // The device keeps its old count, so the wait is relative: with afterDetach at 5 it ends at 9,
    // and even if one late payload made it 6, three came through the new attachment.
    source->Attach(device);
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return device->rendered.load() > afterDetach + 3; }));
    source->Attach(next);
    // Read after the switch, so that payloads rendered before it do not count against the limit.
    const int beforeNext = device->rendered.load();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return next->rendered.load() > 3; }));
    EXPECT_LE(device->rendered.load(), beforeNext + 1);
    source->Stop();
    // Nothing is attached again after this, so further renders show that the attachment outlives
    // Stop and Start.
    const int beforeRestart = next->rendered.load();
    source->Start();
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return next->rendered.load() > beforeRestart + 3; }));

    auto gone = std::make_shared<CountingRenderDevice>();
    source->Attach(gone);
    // This drops the last strong reference the test holds, and the source must not keep the device
    // alive itself.
    gone.reset();  // a device that has gone away is skipped
    const int beforeGone = next->rendered.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(next->rendered.load(), beforeGone + 1);
    source->Stop();
}

// Under ThreadSanitizer this shows that the device reference is exchanged without a race.
TEST_F(SyntheticMediaSourceTest, AttachAndDetachWhileTheSourceRendersAt1kHz) {
    const auto source = Source();
    const auto first = std::make_shared<CountingRenderDevice>();
    const auto second = std::make_shared<CountingRenderDevice>();
    source->Start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    // The steps repeat as first, second, none. A cycle takes at least 0.9 ms, close to the payload
    // interval, so exchanges fall at varying points of a render.
    for (int i = 0; std::chrono::steady_clock::now() < end; ++i) {
        if (i % 3 == 2) {
            source->Detach();
        } else {
            source->Attach(i % 3 == 0 ? std::weak_ptr<IRenderDevice>(first) : std::weak_ptr<IRenderDevice>(second));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    source->Stop();
    // Which device gets a payload depends on timing, so only the sum is checked.
    EXPECT_GT(first->rendered.load() + second->rendered.load(), 0);
}

TEST_F(SyntheticMediaSourceTest, StartNeedsASharedOwner) {
    // Built on the stack, the object has no shared_ptr owner, so taking a shared reference to
    // itself throws std::bad_weak_ptr.
    SyntheticMediaSource source(std::make_shared<MediaFrameReaderWorker>(
        std::make_shared<EndlessProvider>(), std::make_shared<tavrin::test::SettableTimeProvider>(),
        services_.threadFactory, std::chrono::microseconds(0), std::nullopt,
        MediaFrameReaderWorker::PayloadDispatchTiming::kImmediate));
    EXPECT_THROW(source.Start(), std::bad_weak_ptr);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
