#pragma once

#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Kovra/Renderer.h"

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// A renderer that writes every call it receives, with its arguments, into a log; starts return the status
// the test sets; the mute state follows MuteAudio and UnmuteAudio; the registered functions are kept so that
// the test can raise the events as a real renderer would, with its own pointer first.
class FakeRenderer : public tavrin::kovra::Renderer, public std::enable_shared_from_this<FakeRenderer> {
public:
    class FakeDisposable : public tavrin::common::Disposable {};

    void SetRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback) override {
        Log("SetRenderSurfaceReadyCallback");
        renderSurfaceReady = callback;
    }
    void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) override {
        Log("SetDataQualityChangedCallback");
        dataQualityChanged = callback;
    }
    void SetLastVideoFrameRenderedReceivedCallback(const LastVideoFrameRenderedReceivedCallback& callback) override {
        Log("SetLastVideoFrameRenderedReceivedCallback");
        lastVideoFrameRendered = callback;
    }
    void SetVideoDisplayDimensionsChangedCallback(const VideoDisplayDimensionsChangedCallback& callback) override {
        Log("SetVideoDisplayDimensionsChangedCallback");
        videoDisplayDimensionsChanged = callback;
    }
    void SetFrameReadyCallback(const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track,
                               const FrameReadyForProcessingCallback& callback) override {
        Log("SetFrameReadyCallback(" + Address(track.get()) + ")");
        frameReady = callback;
    }
    tavrin::kovra::RendererStartStatus Start() override { return Started("Start()"); }
    tavrin::kovra::RendererStartStatus Start(const void* surface) override {
        return Started("Start(" + Address(surface) + ")");
    }
    tavrin::kovra::RendererStartStatus StartSuspended() override { return Started("StartSuspended()"); }
    tavrin::kovra::RendererStartStatus StartSuspended(const void* surface) override {
        return Started("StartSuspended(" + Address(surface) + ")");
    }
    void Stop() override { Log("Stop"); }
    void MuteAudio() override {
        Log("MuteAudio");
        muted = true;
    }
    void UnmuteAudio() override {
        Log("UnmuteAudio");
        muted = false;
    }
    bool IsAudioMuted() const override {
        Log("IsAudioMuted");
        return muted;
    }
    void RequestLastVideoFrameRendered() override { Log("RequestLastVideoFrameRendered"); }
    tavrin::kovra::Dimensions GetVideoDisplayDimensions() const override {
        Log("GetVideoDisplayDimensions");
        return dimensions;
    }
    tavrin::kovra::RendererStatistics GetStats() const override {
        Log("GetStats");
        return statistics;
    }
    std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>> GetObservablePlayoutDelay() const override {
        Log("GetObservablePlayoutDelay");
        return playoutDelay;
    }
    std::unique_ptr<tavrin::common::Disposable> OverridePlayoutDelay(const std::chrono::milliseconds& delay) override {
        Log("OverridePlayoutDelay(" + std::to_string(delay.count()) + "ms)");
        auto handle = std::make_unique<FakeDisposable>();
        lastOverride = handle.get();
        return handle;
    }
    bool IsSeekable() const override {
        Log("IsSeekable");
        return seekable;
    }
    std::shared_ptr<tavrin::kovra::TimeShift> Seek(const TimePoint& timePoint) const override {
        Log("Seek(" + std::to_string(timePoint.time_since_epoch().count()) + "us)");
        return timeShift;
    }
    std::shared_ptr<tavrin::kovra::TimeShift> Seek(const std::chrono::milliseconds& offset,
                                                   tavrin::kovra::SeekOrigin origin) const override {
        std::ostringstream text;
        text << "Seek(" << offset.count() << "ms, " << origin << ")";
        Log(text.str());
        return timeShift;
    }

    static std::string Address(const void* pointer) {
        std::ostringstream text;
        text << pointer;
        return text.str();
    }

    // Raise the events as the renderer itself would.
    void RaiseRenderSurfaceReady(const void* surface) {
        if (renderSurfaceReady) {
            renderSurfaceReady(shared_from_this(), surface);
        }
    }
    void RaiseDataQualityChanged(tavrin::kovra::DataQualityStatus status, tavrin::kovra::DataQualityReason reason) {
        if (dataQualityChanged) {
            dataQualityChanged(shared_from_this(), status, reason);
        }
    }
    void RaiseLastVideoFrameRendered(void* frame) {
        if (lastVideoFrameRendered) {
            lastVideoFrameRendered(shared_from_this(), frame);
        }
    }
    void RaiseVideoDisplayDimensionsChanged(const tavrin::kovra::Dimensions& changed) {
        if (videoDisplayDimensionsChanged) {
            videoDisplayDimensionsChanged(shared_from_this(), changed);
        }
    }

    mutable std::vector<std::string> calls;
    tavrin::kovra::RendererStartStatus startStatus = tavrin::kovra::RendererStartStatus::Ok;
    bool muted = false;
    bool seekable = false;
    tavrin::kovra::Dimensions dimensions;
    tavrin::kovra::RendererStatistics statistics;
    std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>> playoutDelay =
        api::common::HotObservableProperty<std::chrono::milliseconds>::CreateHotObservableProperty(
            std::chrono::milliseconds(0));
    std::shared_ptr<tavrin::kovra::TimeShift> timeShift;
    const tavrin::common::Disposable* lastOverride = nullptr;

    RenderSurfaceReadyCallback renderSurfaceReady;
    DataQualityChangedCallback dataQualityChanged;
    LastVideoFrameRenderedReceivedCallback lastVideoFrameRendered;
    VideoDisplayDimensionsChangedCallback videoDisplayDimensionsChanged;
    FrameReadyForProcessingCallback frameReady;

private:
    void Log(const std::string& call) const { calls.push_back(call); }
    tavrin::kovra::RendererStartStatus Started(const std::string& call) {
        Log(call);
        return startStatus;
    }
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
