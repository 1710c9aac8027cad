#include "Sdk/Facade/TavrinRendererWrapper.h"

#include "Sdk/Facade/TavrinDataQualityReasonConverter.h"
#include "Sdk/Facade/TavrinDataQualityStatusConverter.h"
#include "Sdk/Facade/TavrinDisposableWrapper.h"
#include "Sdk/Facade/TavrinDuration.h"
#include "Sdk/Facade/TavrinMediaStreamTrackWrapper.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"
#include "Sdk/Facade/TavrinRendererStartStatusConverter.h"
#include "Sdk/Facade/TavrinSeekOriginConverter.h"
#include "Sdk/Facade/TavrinTimeShiftWrapper.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/FacadeFrameReady.h"
#include "Facade/TavrinArgumentCheck.h"

#include <chrono>

namespace tavrin {
namespace facade {

TavrinRendererWrapper::TavrinRendererWrapper(std::shared_ptr<tavrin::kovra::Renderer> renderer)
    : wrappedRenderer_(std::move(renderer)) {
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedRenderer_, "renderer", Error);
}

void TavrinRendererWrapper::setRenderSurfaceReadyCallback(const RenderSurfaceReadyCallback& callback) {
    if (!callback) {
        wrappedRenderer_->SetRenderSurfaceReadyCallback(nullptr);
        return;
    }
    wrappedRenderer_->SetRenderSurfaceReadyCallback(
        [callback](const std::shared_ptr<tavrin::kovra::Renderer>& renderer, const void* renderSurface) {
            FacadeDelivery::Deliver("TavrinRendererWrapper::setRenderSurfaceReadyCallback", [&] {
                auto wrapper = std::make_shared<TavrinRendererWrapper>(renderer);
                return [&callback, wrapper, renderSurface] { callback(wrapper, renderSurface); };
            });
        });
}

void TavrinRendererWrapper::setDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    if (!callback) {
        wrappedRenderer_->SetDataQualityChangedCallback(nullptr);
        return;
    }
    wrappedRenderer_->SetDataQualityChangedCallback([callback](const std::shared_ptr<tavrin::kovra::Renderer>& renderer,
                                                               const tavrin::kovra::DataQualityStatus& status,
                                                               const tavrin::kovra::DataQualityReason& reason) {
        FacadeDelivery::Deliver("TavrinRendererWrapper::setDataQualityChangedCallback", [&] {
            auto wrapper = std::make_shared<TavrinRendererWrapper>(renderer);
            const auto publicStatus = TavrinDataQualityStatusConverter::fromCppEnum(status);
            const auto publicReason = TavrinDataQualityReasonConverter::fromCppEnum(reason);
            return [&callback, wrapper, publicStatus, publicReason] { callback(wrapper, publicStatus, publicReason); };
        });
    });
}

void TavrinRendererWrapper::setLastVideoFrameRenderedReceivedCallback(
    const LastVideoFrameRenderedReceivedCallback& callback) {
    if (!callback) {
        wrappedRenderer_->SetLastVideoFrameRenderedReceivedCallback(nullptr);
        return;
    }
    // The frame crosses as the pointer it is, with no copy or retain of its own.
    wrappedRenderer_->SetLastVideoFrameRenderedReceivedCallback(
        [callback](const std::shared_ptr<tavrin::kovra::Renderer>& renderer, void* nativeVideoFrame) {
            FacadeDelivery::Deliver("TavrinRendererWrapper::setLastVideoFrameRenderedReceivedCallback", [&] {
                auto wrapper = std::make_shared<TavrinRendererWrapper>(renderer);
                auto* frame = static_cast<media::NativeFrame*>(nativeVideoFrame);
                return [&callback, wrapper, frame] { callback(wrapper, frame); };
            });
        });
}

void TavrinRendererWrapper::setVideoDisplayDimensionsChangedCallback(
    const VideoDisplayDimensionsChangedCallback& callback) {
    if (!callback) {
        wrappedRenderer_->SetVideoDisplayDimensionsChangedCallback(nullptr);
        return;
    }
    wrappedRenderer_->SetVideoDisplayDimensionsChangedCallback(
        [callback](const std::shared_ptr<tavrin::kovra::Renderer>& renderer,
                   const tavrin::kovra::Dimensions& dimensions) {
            FacadeDelivery::Deliver("TavrinRendererWrapper::setVideoDisplayDimensionsChangedCallback", [&] {
                auto wrapper = std::make_shared<TavrinRendererWrapper>(renderer);
                const TavrinDimensions copy{dimensions.width, dimensions.height};
                return [&callback, wrapper, copy] { callback(wrapper, &copy); };
            });
        });
}

TavrinRendererStartStatus TavrinRendererWrapper::start() {
    return TavrinRendererStartStatusConverter::fromCppEnum(wrappedRenderer_->Start());
}

TavrinRendererStartStatus TavrinRendererWrapper::start(const void* layer) {
    return TavrinRendererStartStatusConverter::fromCppEnum(wrappedRenderer_->Start(layer));
}

TavrinRendererStartStatus TavrinRendererWrapper::startSuspended() {
    return TavrinRendererStartStatusConverter::fromCppEnum(wrappedRenderer_->StartSuspended());
}

TavrinRendererStartStatus TavrinRendererWrapper::startSuspended(const void* layer) {
    return TavrinRendererStartStatusConverter::fromCppEnum(wrappedRenderer_->StartSuspended(layer));
}

void TavrinRendererWrapper::stop() {
    wrappedRenderer_->Stop();
}

void TavrinRendererWrapper::muteAudio() {
    wrappedRenderer_->MuteAudio();
}

void TavrinRendererWrapper::unmuteAudio() {
    wrappedRenderer_->UnmuteAudio();
}

void TavrinRendererWrapper::requestLastVideoFrameRendered() {
    wrappedRenderer_->RequestLastVideoFrameRendered();
}

std::shared_ptr<TavrinObservableDurationWrapper> TavrinRendererWrapper::getObservablePlayoutDelay() const {
    return std::make_shared<TavrinObservableDurationWrapper>(wrappedRenderer_->GetObservablePlayoutDelay());
}

std::shared_ptr<TavrinDisposableWrapper> TavrinRendererWrapper::overridePlayoutDelay(TavrinTimeInterval seconds) {
    const std::chrono::milliseconds delay(TavrinDuration::toMilliseconds(seconds));
    return std::make_shared<TavrinDisposableWrapper>(wrappedRenderer_->OverridePlayoutDelay(delay));
}

std::shared_ptr<TavrinTimeShiftWrapper> TavrinRendererWrapper::seek(const TavrinDate& date) {
    return std::make_shared<TavrinTimeShiftWrapper>(
        wrappedRenderer_->Seek(TavrinObservableDateWrapper::convertToCppType(date)));
}

std::shared_ptr<TavrinTimeShiftWrapper> TavrinRendererWrapper::seek(TavrinTimeInterval offset,
                                                                    TavrinSeekOrigin origin) {
    const tavrin::kovra::SeekOrigin coreOrigin = TavrinSeekOriginConverter::fromObjCEnum(origin);
    return std::make_shared<TavrinTimeShiftWrapper>(
        wrappedRenderer_->Seek(std::chrono::milliseconds(TavrinDuration::toMilliseconds(offset)), coreOrigin));
}

bool TavrinRendererWrapper::isAudioMuted() const {
    return wrappedRenderer_->IsAudioMuted();
}

TavrinDimensions TavrinRendererWrapper::videoDisplayDimensions() const {
    const tavrin::kovra::Dimensions dimensions = wrappedRenderer_->GetVideoDisplayDimensions();
    return TavrinDimensions{dimensions.width, dimensions.height};
}

TavrinRendererStatistics TavrinRendererWrapper::stats() const {
    return TavrinRendererStatistics{static_cast<double>(wrappedRenderer_->GetStats().lag.count()) / 1000.0};
}

bool TavrinRendererWrapper::isSeekable() const {
    return wrappedRenderer_->IsSeekable();
}

void TavrinRendererWrapper::setFrameReadyCallback(
    const std::shared_ptr<TavrinMediaStreamTrackWrapper>& trackToReceiveFramesFrom,
    const FrameReadyCallback& callback) {
    if (!trackToReceiveFramesFrom) {
        FacadeDelivery::RefuseNull("TavrinRendererWrapper::setFrameReadyCallback:", "trackToReceiveFramesFrom");
    }
    wrappedRenderer_->SetFrameReadyCallback(*trackToReceiveFramesFrom->mediaStreamTrack(),
                                            FacadeFrameReady::Over(callback));
}

}  // namespace facade
}  // namespace tavrin
