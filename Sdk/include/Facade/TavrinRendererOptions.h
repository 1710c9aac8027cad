/*
 * Holds rendering settings as plain mutable values, each with a usable default, and turns them
 * into the core's form on request. Setters store what they get unchecked; enumeration values are
 * tested only when nativeRendererOptions converts them. The time-shift settings sit in a shared
 * object, so copies of these options refer to the same one.
 */
#pragma once

#include "Sdk/Facade/TavrinAspectRatioMode.h"
#include "Sdk/Facade/TavrinHardwareAcceleratedDecodingMode.h"
#include "Sdk/Facade/TavrinTimeShiftOptions.h"
#include "Sdk/Facade/TavrinVideoRenderDeviceType.h"

#include "Sdk/Kovra/RendererOptions.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace facade {

// How a stream is rendered.
class TavrinRendererOptions {
public:
    TavrinAspectRatioMode aspectRatioMode() const { return aspectRatioMode_; }
    // A number cast to the enumeration but outside its range is accepted here and throws later, in
    // nativeRendererOptions.
    void setAspectRatioMode(TavrinAspectRatioMode mode) { aspectRatioMode_ = mode; }
    bool autoMirroringEnabled() const { return autoMirroringEnabled_; }
    void setAutoMirroringEnabled(bool enabled) { autoMirroringEnabled_ = enabled; }
    bool useNullVideoDevice() const { return useNullVideoDevice_; }
    void setUseNullVideoDevice(bool use) { useNullVideoDevice_ = use; }
    bool useNullAudioDevice() const { return useNullAudioDevice_; }
    void setUseNullAudioDevice(bool use) { useNullAudioDevice_ = use; }
    TavrinVideoRenderDeviceType preferredVideoRenderDeviceType() const { return preferredVideoRenderDeviceType_; }
    void setPreferredVideoRenderDeviceType(TavrinVideoRenderDeviceType type) { preferredVideoRenderDeviceType_ = type; }
    TavrinHardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode() const {
        return hardwareAcceleratedDecodingMode_;
    }
    void setHardwareAcceleratedDecodingMode(TavrinHardwareAcceleratedDecodingMode mode) {
        hardwareAcceleratedDecodingMode_ = mode;
    }
    // The reference follows later setTimeShiftOptions calls and lives only as long as this object;
    // copy the pointer to keep the settings.
    const std::shared_ptr<TavrinTimeShiftOptions>& timeShiftOptions() const { return timeShiftOptions_; }
    // An empty pointer is allowed. Otherwise the caller's object is shared, not copied, so later
    // changes to it show here.
    void setTimeShiftOptions(std::shared_ptr<TavrinTimeShiftOptions> options) {
        timeShiftOptions_ = std::move(options);
    }

    // The core's options; absent time-shift options give both flags false and no time-out. Throws
    // TavrinException for an enumeration value outside its range.
    tavrin::kovra::RendererOptions nativeRendererOptions() const;

private:
    TavrinAspectRatioMode aspectRatioMode_ = TavrinAspectRatioMode::Automatic;
    bool autoMirroringEnabled_ = true;
    bool useNullVideoDevice_ = false;
    bool useNullAudioDevice_ = false;
    TavrinVideoRenderDeviceType preferredVideoRenderDeviceType_ = TavrinVideoRenderDeviceType::Automatic;
    TavrinHardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode_ =
        TavrinHardwareAcceleratedDecodingMode::Automatic;
    // Starts non-empty, so callers can adjust the settings in place until an empty pointer is set.
    std::shared_ptr<TavrinTimeShiftOptions> timeShiftOptions_ = std::make_shared<TavrinTimeShiftOptions>();
};

}  // namespace facade
}  // namespace tavrin
