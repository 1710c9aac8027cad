/*
 * Replaces a renderer in tests, so that code which starts, mutes, seeks or watches one can run
 * without a surface or media. The mocks share no state: a call to one does not alter what another
 * returns, and a test must script each answer its code relies on. Callbacks handed to the setters
 * run only when the test captures and invokes them.
 */
#pragma once

#include "Sdk/Kovra/Renderer.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace sdk {
namespace test {

class MockRenderer : public tavrin::kovra::Renderer {
public:
    using RendererStartStatus = tavrin::kovra::RendererStartStatus;
    using PlayoutDelay = std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>>;

    MOCK_METHOD(void, SetRenderSurfaceReadyCallback, (const RenderSurfaceReadyCallback& callback), (override));
    MOCK_METHOD(void, SetDataQualityChangedCallback, (const DataQualityChangedCallback& callback), (override));
    MOCK_METHOD(void, SetLastVideoFrameRenderedReceivedCallback,
                (const LastVideoFrameRenderedReceivedCallback& callback), (override));
    MOCK_METHOD(void, SetVideoDisplayDimensionsChangedCallback, (const VideoDisplayDimensionsChangedCallback& callback),
                (override));
    // The callback belongs to the track passed with it, so an expectation can match on the track
    // to tell several registrations apart.
    MOCK_METHOD(void, SetFrameReadyCallback,
                (const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track,
                 const FrameReadyForProcessingCallback& callback),
                (override));
    // Start and StartSuspended each come with and without a surface; the argument count selects
    // the overload, and an expectation on one does not cover the other.
    MOCK_METHOD(RendererStartStatus, Start, (), (override));
    MOCK_METHOD(RendererStartStatus, Start, (const void* renderSurface), (override));
    MOCK_METHOD(RendererStartStatus, StartSuspended, (), (override));
    MOCK_METHOD(RendererStartStatus, StartSuspended, (const void* renderSurface), (override));
    MOCK_METHOD(void, Stop, (), (override));
    MOCK_METHOD(void, MuteAudio, (), (override));
    MOCK_METHOD(void, UnmuteAudio, (), (override));
    // Stays false after MuteAudio unless the test scripts it.
    MOCK_METHOD(bool, IsAudioMuted, (), (const, override));
    MOCK_METHOD(void, RequestLastVideoFrameRendered, (), (override));
    MOCK_METHOD(tavrin::kovra::Dimensions, GetVideoDisplayDimensions, (), (const, override));
    MOCK_METHOD(tavrin::kovra::RendererStatistics, GetStats, (), (const, override));
    MOCK_METHOD(PlayoutDelay, GetObservablePlayoutDelay, (), (const, override));
    MOCK_METHOD(std::unique_ptr<tavrin::common::Disposable>, OverridePlayoutDelay,
                (const std::chrono::milliseconds& desiredPlayoutDelay), (override));
    MOCK_METHOD(bool, IsSeekable, (), (const, override));
    // The one-argument form takes a time point, the two-argument form an offset with its origin;
    // both give a null time shift by default.
    MOCK_METHOD(std::shared_ptr<tavrin::kovra::TimeShift>, Seek, (const TimePoint& timePoint), (const, override));
    MOCK_METHOD(std::shared_ptr<tavrin::kovra::TimeShift>, Seek,
                (const std::chrono::milliseconds& offset, tavrin::kovra::SeekOrigin origin), (const, override));
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
