/*
 * Checks a render device wrapper that puts a chain of payload filters before a video device. Wrap
 * builds a wrapper from a filter list, the shared state_ and device_; Render then sends a payload
 * through the filters, and what they let through lands in the device's rendered list. The tests
 * compare pointers, not contents, to show whose object a getter hands out: the state is the one
 * given at construction, while the controls and the view observables are the device's. The last
 * test gets its wrappers from RenderDeviceUtilities, where each one has a new state.
 */
#include "Media/Video/VideoRenderDeviceWithPipelineWrapper.h"

#include "Media/IRenderDeviceControl.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceState.h"
#include "Media/RenderDeviceUtilities.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadPipelineFactory2.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

class Controls final : public IRenderDeviceControl {
public:
    boost::optional<std::shared_ptr<IRenderDeviceControl>> GetWrappedControl() const override { return boost::none; }
};

// Keeps the payload pointers in the order they arrive, so a test can tell a forwarded payload from
// a copy.
class RecordingVideoDevice final : public IVideoRenderDevice {
public:
    void Render(const std::shared_ptr<pipeline::Payload>& payload) override { rendered.push_back(payload); }
    // A non-null state from a wrapper can therefore not have come from this device.
    std::shared_ptr<IRenderDeviceState> GetState() const override { return nullptr; }
    std::shared_ptr<IRenderDeviceControl> GetRenderDeviceControls() override { return controls; }

    std::shared_ptr<DimensionsObservable> GetViewportSizeObservable() const override { return viewport; }
    std::shared_ptr<DimensionsObservable> GetContentSizeObservable() const override { return content; }
    std::shared_ptr<AspectRatioModeObservable> GetAspectRatioModeObservable() const override { return mode; }

    const std::shared_ptr<IRenderDeviceControl> controls = std::make_shared<Controls>();
    std::vector<std::shared_ptr<pipeline::Payload>> rendered;
    // Null until a test assigns them, which lets the getters be checked with and without an
    // observable.
    std::shared_ptr<DimensionsObservable> viewport;
    std::shared_ptr<DimensionsObservable> content;
    std::shared_ptr<AspectRatioModeObservable> mode;
};

// Passes every second payload.
class EveryOther final : public pipeline::ISharedPayloadFilter {
public:
    // The flag starts true and flips on each call, whether or not the payload passed: payloads 0,
    // 2 and 4 of six go on. It belongs to the instance, so a wrapper that is to begin with a pass
    // needs a new filter.
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override {
        if (pass_) {
            sink(payload);
        }
        pass_ = !pass_;
    }
    void Print(std::ostream* stream) const override { *stream << "EveryOther[]"; }

private:
    bool pass_ = true;
};

class VideoRenderDeviceWithPipelineWrapperTest : public ::testing::Test {
protected:
    // Takes a new builder each time and adds the filters in list order. Wrappers made in one test
    // share state_, and each renders into the device that device_ pointed to at the time of the
    // call.
    std::shared_ptr<VideoRenderDeviceWithPipelineWrapper> Wrap(
        const std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>>& filters) {
        const auto builder = pipelines_->CreatePayloadPipelineBuilder();
        for (const auto& filter : filters) {
            builder->AddFilter(filter);
        }
        return std::make_shared<VideoRenderDeviceWithPipelineWrapper>(
            state_, device_, builder, std::make_shared<const PayloadPipelineRenderDeviceFactory>(logger_), logger_);
    }

    // Sequence numbers run from 0 to count - 1. The frames are separate objects, and the tests
    // tell them apart by pointer.
    static std::vector<std::shared_ptr<pipeline::Payload>> Frames(int count) {
        std::vector<std::shared_ptr<pipeline::Payload>> frames;
        for (int i = 0; i < count; ++i) {
            frames.push_back(pipeline::PayloadBuilder()
                                 .WithMediaType(pipeline::MediaType::kVideo)
                                 .WithMediaProtocol(pipeline::MediaProtocol::kI420)
                                 .WithSequenceNumber(static_cast<uint64_t>(i))
                                 .BuildPayload());
        }
        return frames;
    }

    // Declared first because the initialiser of pipelines_ uses it.
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Render", boost::none, false);
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> pipelines_ =
        std::make_shared<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>(logger_);
    const std::shared_ptr<RenderDeviceState> state_ = std::make_shared<RenderDeviceState>(
        std::make_shared<event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>()));
    // Not const, unlike the members above, because the lifetime test resets it.
    std::shared_ptr<RecordingVideoDevice> device_ = std::make_shared<RecordingVideoDevice>();
};

TEST_F(VideoRenderDeviceWithPipelineWrapperTest, FramesReachTheDeviceThroughTheFiltersInOrder) {
    const auto frames = Frames(6);
    {
        const auto wrapper = Wrap({});
        for (const auto& frame : frames) {
            wrapper->Render(frame);
        }
        EXPECT_EQ(device_->rendered, frames);
    }
    // The second wrapper renders into the same device, so the six frames of the first have to go.
    device_->rendered.clear();
    const auto filtered = Wrap({std::make_shared<EveryOther>()});
    for (const auto& frame : frames) {
        filtered->Render(frame);
    }
    EXPECT_EQ(device_->rendered, (std::vector<std::shared_ptr<pipeline::Payload>>{frames[0], frames[2], frames[4]}));
}

TEST_F(VideoRenderDeviceWithPipelineWrapperTest, StateIsTheGivenOneAndControlsAreTheDevicesOwn) {
    const auto wrapper = Wrap({});
    EXPECT_EQ(wrapper->GetState(), state_);
    EXPECT_EQ(wrapper->GetRenderDeviceControls(), device_->controls);
}

// The view behind the filters is the device's: the time-shift manager sizes renditions by it.
TEST_F(VideoRenderDeviceWithPipelineWrapperTest, ViewIsTheDevicesOwn) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto observables = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables), disposables);
    {
        // The device has no observables yet: the wrapper passes the null on and puts nothing in
        // its place.
        const auto wrapper = Wrap({});
        EXPECT_EQ(wrapper->GetViewportSizeObservable(), nullptr);
        EXPECT_EQ(wrapper->GetContentSizeObservable(), nullptr);
        EXPECT_EQ(wrapper->GetAspectRatioModeObservable(), nullptr);
    }
    device_->viewport = observables->CreateBehaviorSubject<pipeline::video::Dimensions, std::exception>();
    device_->content = observables->CreateBehaviorSubject<pipeline::video::Dimensions, std::exception>();
    device_->mode = observables->CreateBehaviorSubject<AspectRatioMode, std::exception>();
    // Wrapped again after the observables are set, so the test does not depend on whether a
    // wrapper reads them at construction or at each call.
    const auto wrapper = Wrap({});
    EXPECT_EQ(wrapper->GetViewportSizeObservable(), device_->viewport);
    EXPECT_EQ(wrapper->GetContentSizeObservable(), device_->content);
    EXPECT_EQ(wrapper->GetAspectRatioModeObservable(), device_->mode);
}

TEST_F(VideoRenderDeviceWithPipelineWrapperTest, KeepsTheDeviceAliveAsLongAsItself) {
    // A weak pointer, as a shared one would itself keep the device alive and hide the result.
    const std::weak_ptr<RecordingVideoDevice> watcher = device_;
    auto wrapper = Wrap({});
    // Drops the fixture's own reference, so from here the device lives through the wrapper.
    device_.reset();
    // Fatal, because watcher.lock() is dereferenced below and would be null for a dead device.
    ASSERT_FALSE(watcher.expired());
    wrapper->Render(Frames(1).front());
    EXPECT_EQ(watcher.lock()->rendered.size(), 1U);
    wrapper.reset();
    EXPECT_TRUE(watcher.expired());
}

// The renderers' helper: a video device stays a video device behind its filters, with a new state.
TEST_F(VideoRenderDeviceWithPipelineWrapperTest, UtilitiesPutFiltersBeforeAVideoDeviceAndGiveItANewState) {
    const auto events =
        std::make_shared<event::EventHandlerFactory>(std::make_shared<const disposable::DisposableFactory>());
    const RenderDeviceUtilities utilities(events, pipelines_,
                                          std::make_shared<PayloadPipelineRenderDeviceFactory>(logger_));
    const std::shared_ptr<IVideoRenderDevice> plain = device_;
    const auto frames = Frames(4);
    const std::shared_ptr<IVideoRenderDevice> filtered =
        utilities.AddFiltersBeforeRenderDevice(plain, {std::make_shared<EveryOther>()}, logger_);
    ASSERT_NE(std::dynamic_pointer_cast<VideoRenderDeviceWithPipelineWrapper>(filtered), nullptr);
    for (const auto& frame : frames) {
        filtered->Render(frame);
    }
    EXPECT_EQ(device_->rendered, (std::vector<std::shared_ptr<pipeline::Payload>>{frames[0], frames[2]}));
    EXPECT_EQ(filtered->GetRenderDeviceControls(), device_->controls);
    ASSERT_NE(filtered->GetState(), nullptr);
    EXPECT_NE(filtered->GetState(), device_->GetState());

    device_->rendered.clear();
    const auto bare = utilities.AddFiltersBeforeRenderDevice(plain, {}, logger_);
    // frames[1] is a payload that EveryOther dropped above; with an empty filter list it comes
    // through.
    bare->Render(frames[1]);
    EXPECT_EQ(device_->rendered, (std::vector<std::shared_ptr<pipeline::Payload>>{frames[1]}));
    // Both devices are alive here, so different pointers mean two separate states.
    EXPECT_NE(bare->GetState(), filtered->GetState());
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
