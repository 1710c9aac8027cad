#include "Sdk/Facade/TavrinRendererOptions.h"

#include "Sdk/Facade/TavrinAspectRatioModeConverter.h"
#include "Sdk/Facade/TavrinHardwareAcceleratedDecodingModeConverter.h"
#include "Sdk/Facade/TavrinVideoRenderDeviceTypeConverter.h"

namespace tavrin {
namespace facade {

tavrin::kovra::RendererOptions TavrinRendererOptions::nativeRendererOptions() const {
    tavrin::kovra::RendererOptions options;
    options.aspectRatioMode = TavrinAspectRatioModeConverter::fromObjCEnum(aspectRatioMode_);
    options.autoMirroringEnabled = autoMirroringEnabled_;
    options.useNullAudioDevice = useNullAudioDevice_;
    options.useNullVideoDevice = useNullVideoDevice_;
    options.preferredVideoRenderDeviceType =
        TavrinVideoRenderDeviceTypeConverter::fromObjCEnum(preferredVideoRenderDeviceType_);
    options.hardwareAcceleratedDecodingMode =
        TavrinHardwareAcceleratedDecodingModeConverter::fromObjCEnum(hardwareAcceleratedDecodingMode_);
    if (timeShiftOptions_) {
        options.timeShiftOptions = timeShiftOptions_->nativeTimeShiftOptions();
    } else {
        // What asking absent options gives: every field zero.
        options.timeShiftOptions.viewportSizeBasedRenditionSelectionEnabled = false;
        options.timeShiftOptions.lowerBandwidthWhileSeekingEnabled = false;
        options.timeShiftOptions.chunkRetrievalTimeout = std::chrono::milliseconds(0);
    }
    return options;
}

}  // namespace facade
}  // namespace tavrin
