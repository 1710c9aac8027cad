#include "Api/Kovra/LoggingRenderer.h"

#include "Api/Kovra/DecorateWithLogger.h"
#include "Api/Kovra/LoggingMediaStreamTrack.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/TimeLogging.h"

#include <boost/log/attributes/named_scope.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::kovra::RendererStartStatus;
using RendererPointer = std::shared_ptr<tavrin::kovra::Renderer>;

namespace {

// Formats its time point only when a record is written.
struct ZuluTime {
    const tavrin::kovra::Renderer::TimePoint& timePoint;
};

std::ostream& operator<<(std::ostream& stream, const ZuluTime& time) {
    logging::TimeLogging::PrintTimePointInZuluFormat(stream, time.timePoint);
    return stream;
}

const char* LoggingRendererStatusText(tavrin::kovra::DataQualityStatus status) {
    switch (status) {
        case tavrin::kovra::DataQualityStatus::NoData:
            return "NoData";
        case tavrin::kovra::DataQualityStatus::AudioOnly:
            return "AudioOnly";
        case tavrin::kovra::DataQualityStatus::All:
            return "All";
    }
    return "";
}

}  // namespace

LoggingRenderer::LoggingRenderer(const std::shared_ptr<tavrin::kovra::Renderer>& inner,
                                 const std::shared_ptr<logging::Logger>& logger)
    : inner_(inner), logger_(logger) {}

void LoggingRenderer::SetRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("Renderer::SetRenderSurfaceReadyCallback");
    RenderSurfaceReadyCallback wrapper;
    if (callback) {
        // Holds the logger and the application's callback only: the renderer may call back after this decorator
        // is gone.
        wrapper = [logger = logger_, callback](const RendererPointer& renderer, const void* renderSurface) {
            BOOST_LOG_NAMED_SCOPE("Renderer::SetRenderSurfaceReadyCallback.RenderSurfaceReadyCallback");
            const RendererPointer decorated = DecorateWithLogger<LoggingRenderer>(renderer, logger);
            TAVRIN_LOG(logger, Info) << "+ renderer=[" << decorated << "], renderSurface=[" << renderSurface << "]";
            callback(decorated, renderSurface);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ callback=[" << static_cast<bool>(callback) << "]";
    inner_->SetRenderSurfaceReadyCallback(wrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingRenderer::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("Renderer::SetDataQualityChangedCallback");
    DataQualityChangedCallback wrapper;
    if (callback) {
        wrapper = [logger = logger_, callback](const RendererPointer& renderer,
                                               const tavrin::kovra::DataQualityStatus& status,
                                               const tavrin::kovra::DataQualityReason& reason) {
            BOOST_LOG_NAMED_SCOPE("Renderer::SetDataQualityChangedCallback.DataQualityChangedCallback");
            const RendererPointer decorated = DecorateWithLogger<LoggingRenderer>(renderer, logger);
            TAVRIN_LOG(logger, Info) << "+ renderer=[" << decorated << "], status=["
                                     << LoggingRendererStatusText(status) << "], reason=[" << reason << "]";
            callback(decorated, status, reason);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ callback=[" << static_cast<bool>(callback) << "]";
    inner_->SetDataQualityChangedCallback(wrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingRenderer::SetLastVideoFrameRenderedReceivedCallback(
    const LastVideoFrameRenderedReceivedCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("Renderer::SetLastVideoFrameRenderedReceivedCallback");
    LastVideoFrameRenderedReceivedCallback wrapper;
    if (callback) {
        wrapper = [logger = logger_, callback](const RendererPointer& renderer, void* nativeVideoFrame) {
            BOOST_LOG_NAMED_SCOPE(
                "Renderer::SetLastVideoFrameRenderedReceivedCallback.LastVideoFrameRenderedReceivedCallback");
            const RendererPointer decorated = DecorateWithLogger<LoggingRenderer>(renderer, logger);
            TAVRIN_LOG(logger, Info) << "+ renderer=[" << decorated << "], nativeVideoFrame=["
                                     << static_cast<const void*>(nativeVideoFrame) << "]";
            callback(decorated, nativeVideoFrame);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ callback=[" << static_cast<bool>(callback) << "]";
    inner_->SetLastVideoFrameRenderedReceivedCallback(wrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingRenderer::SetVideoDisplayDimensionsChangedCallback(const VideoDisplayDimensionsChangedCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("Renderer::SetVideoDisplayDimensionsChangedCallback");
    VideoDisplayDimensionsChangedCallback wrapper;
    if (callback) {
        wrapper = [logger = logger_, callback](const RendererPointer& renderer,
                                               const tavrin::kovra::Dimensions& dimensions) {
            BOOST_LOG_NAMED_SCOPE(
                "Renderer::SetVideoDisplayDimensionsChangedCallback.VideoDisplayDimensionsChangedCallback");
            const RendererPointer decorated = DecorateWithLogger<LoggingRenderer>(renderer, logger);
            TAVRIN_LOG(logger, Info) << "+ renderer=[" << decorated << "], displayDimensions=[" << dimensions << "]";
            callback(decorated, dimensions);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ callback=[" << static_cast<bool>(callback) << "]";
    inner_->SetVideoDisplayDimensionsChangedCallback(wrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingRenderer::SetFrameReadyCallback(
    const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& trackToReceiveFramesFrom,
    const FrameReadyForProcessingCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("Renderer::SetFrameReadyCallback");
    TAVRIN_LOG(logger_, Info) << "+ trackToReceiveFramesFrom=[" << trackToReceiveFramesFrom << "], callback=["
                              << static_cast<bool>(callback) << "]";
    inner_->SetFrameReadyCallback(trackToReceiveFramesFrom, callback);
    TAVRIN_LOG(logger_, Info) << "=";
}

RendererStartStatus LoggingRenderer::Start() {
    BOOST_LOG_NAMED_SCOPE("Renderer::Start");
    TAVRIN_LOG(logger_, Info) << "+";
    const RendererStartStatus status = inner_->Start();
    TAVRIN_LOG(logger_, Info) << "= > [" << status << "]";
    return status;
}

RendererStartStatus LoggingRenderer::Start(const void* renderSurface) {
    BOOST_LOG_NAMED_SCOPE("Renderer::Start");
    TAVRIN_LOG(logger_, Info) << "+ nativeVideoRenderSurface[" << renderSurface << "]";
    const RendererStartStatus status = inner_->Start(renderSurface);
    TAVRIN_LOG(logger_, Info) << "= > [" << status << "]";
    return status;
}

RendererStartStatus LoggingRenderer::StartSuspended() {
    BOOST_LOG_NAMED_SCOPE("Renderer::StartSuspended");
    TAVRIN_LOG(logger_, Info) << "+";
    const RendererStartStatus status = inner_->StartSuspended();
    TAVRIN_LOG(logger_, Info) << "=> [" << status << "]";
    return status;
}

RendererStartStatus LoggingRenderer::StartSuspended(const void* renderSurface) {
    BOOST_LOG_NAMED_SCOPE("Renderer::StartSuspended");
    TAVRIN_LOG(logger_, Info) << "+ nativeVideoRenderSurface[" << renderSurface << "]";
    const RendererStartStatus status = inner_->StartSuspended(renderSurface);
    TAVRIN_LOG(logger_, Info) << "=> [" << status << "]";
    return status;
}

void LoggingRenderer::Stop() {
    BOOST_LOG_NAMED_SCOPE("Renderer::Stop");
    TAVRIN_LOG(logger_, Info) << "+";
    inner_->Stop();
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingRenderer::MuteAudio() {
    BOOST_LOG_NAMED_SCOPE("Renderer::MuteAudio");
    TAVRIN_LOG(logger_, Info) << "+";
    inner_->MuteAudio();
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingRenderer::UnmuteAudio() {
    BOOST_LOG_NAMED_SCOPE("Renderer::UnmuteAudio");
    TAVRIN_LOG(logger_, Info) << "+";
    inner_->UnmuteAudio();
    TAVRIN_LOG(logger_, Info) << "=";
}

bool LoggingRenderer::IsAudioMuted() const {
    BOOST_LOG_NAMED_SCOPE("Renderer::IsAudioMuted");
    TAVRIN_LOG(logger_, Info) << "+";
    const bool muted = inner_->IsAudioMuted();
    TAVRIN_LOG(logger_, Info) << "= > [" << muted << "]";
    return muted;
}

void LoggingRenderer::RequestLastVideoFrameRendered() {
    BOOST_LOG_NAMED_SCOPE("Renderer::RequestLastVideoFrameRendered");
    TAVRIN_LOG(logger_, Info) << "+";
    inner_->RequestLastVideoFrameRendered();
    TAVRIN_LOG(logger_, Info) << "=";
}

tavrin::kovra::Dimensions LoggingRenderer::GetVideoDisplayDimensions() const {
    BOOST_LOG_NAMED_SCOPE("Renderer::GetVideoDisplayDimensions");
    TAVRIN_LOG(logger_, Info) << "+";
    const tavrin::kovra::Dimensions dimensions = inner_->GetVideoDisplayDimensions();
    TAVRIN_LOG(logger_, Info) << "= > [" << dimensions << "]";
    return dimensions;
}

tavrin::kovra::RendererStatistics LoggingRenderer::GetStats() const {
    BOOST_LOG_NAMED_SCOPE("Renderer::GetStats");
    TAVRIN_LOG(logger_, Info) << "+";
    const tavrin::kovra::RendererStatistics statistics = inner_->GetStats();
    TAVRIN_LOG(logger_, Info) << "= > [" << statistics << "]";
    return statistics;
}

std::shared_ptr<tavrin::common::Observable<std::chrono::milliseconds>> LoggingRenderer::GetObservablePlayoutDelay()
    const {
    BOOST_LOG_NAMED_SCOPE("Renderer::GetObservablePlayoutDelay");
    TAVRIN_LOG(logger_, Info) << "+";
    auto delay = inner_->GetObservablePlayoutDelay();
    TAVRIN_LOG(logger_, Info) << "=";
    return delay;
}

std::unique_ptr<tavrin::common::Disposable> LoggingRenderer::OverridePlayoutDelay(
    const std::chrono::milliseconds& desiredPlayoutDelay) {
    BOOST_LOG_NAMED_SCOPE("Renderer::OverridePlayoutDelay");
    TAVRIN_LOG(logger_, Info) << "+ desiredPlayoutDelay[" << desiredPlayoutDelay.count() << "ms]";
    auto playoutDelayOverride = inner_->OverridePlayoutDelay(desiredPlayoutDelay);
    TAVRIN_LOG(logger_, Info) << "=";
    return playoutDelayOverride;
}

bool LoggingRenderer::IsSeekable() const {
    BOOST_LOG_NAMED_SCOPE("Renderer::IsSeekable");
    TAVRIN_LOG(logger_, Info) << "+";
    const bool seekable = inner_->IsSeekable();
    TAVRIN_LOG(logger_, Info) << "= > [" << seekable << "]";
    return seekable;
}

std::shared_ptr<tavrin::kovra::TimeShift> LoggingRenderer::Seek(const TimePoint& timePoint) const {
    BOOST_LOG_NAMED_SCOPE("Renderer::Seek");
    TAVRIN_LOG(logger_, Info) << "+ time[" << ZuluTime{timePoint} << "]";
    auto timeShift = inner_->Seek(timePoint);
    TAVRIN_LOG(logger_, Info) << "=";
    return timeShift;
}

std::shared_ptr<tavrin::kovra::TimeShift> LoggingRenderer::Seek(const std::chrono::milliseconds& offset,
                                                                tavrin::kovra::SeekOrigin origin) const {
    BOOST_LOG_NAMED_SCOPE("Renderer::Seek");
    TAVRIN_LOG(logger_, Info) << "+ offset[" << offset.count() << "ms], origin[" << origin << "]";
    auto timeShift = inner_->Seek(offset, origin);
    TAVRIN_LOG(logger_, Info) << "=";
    return timeShift;
}

void LoggingRenderer::Print(std::ostream* stream) const {
    *stream << inner_;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
    if (const auto* decorator = dynamic_cast<const tavrin::sdk::api::kovra::LoggingRenderer*>(renderer.get())) {
        return stream << decorator->GetInner();
    }
    stream << "Renderer[Pointer=" << static_cast<const void*>(renderer.get());
    if (renderer) {
        stream << ", AudioMuted=" << renderer->IsAudioMuted()
               << ", VideoDisplayDimensions=" << renderer->GetVideoDisplayDimensions();
    }
    return stream << "]";
}

}  // namespace std
