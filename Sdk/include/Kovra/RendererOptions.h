#pragma once

#include "Sdk/Kovra/AspectRatioMode.h"
#include "Sdk/Kovra/AudioEchoCancelationMode.h"
#include "Sdk/Kovra/HardwareAcceleratedDecodingMode.h"
#include "Sdk/Kovra/TimeShiftOptions.h"
#include "Sdk/Kovra/VideoRenderDeviceType.h"

#include <ostream>

namespace tavrin {
namespace kovra {

// The settings of a renderer, chosen by the application when it creates one.
struct RendererOptions {
    AspectRatioMode aspectRatioMode = AspectRatioMode::Automatic;
    bool autoMirroringEnabled = true;
    bool useNullVideoDevice = false;
    bool useNullAudioDevice = false;
    AudioEchoCancelationMode audioEchoCancelationMode = AudioEchoCancelationMode::Automatic;
    VideoRenderDeviceType preferredVideoRenderDeviceType = VideoRenderDeviceType::Automatic;
    TimeShiftOptions timeShiftOptions;
    HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode = HardwareAcceleratedDecodingMode::Automatic;
};

// Every option on one line; the null-audio-device flag is written before the null-video-device one.
std::ostream& operator<<(std::ostream& stream, const RendererOptions& options);

}  // namespace kovra
}  // namespace tavrin
