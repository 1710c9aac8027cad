/*
 * Writes renderer options as one line of name=value pairs. Each field goes through the stream
 * operator of its type, so the time shift options appear in their own bracketed form, and a bool
 * shows as 1 or 0 unless the stream has boolalpha set.
 */
#include "Sdk/Kovra/RendererOptions.h"

namespace tavrin {
namespace kovra {

std::ostream& operator<<(std::ostream& stream, const RendererOptions& options) {
    return stream << "RendererOptions[aspectRatioMode=" << options.aspectRatioMode
                  << ", autoMirroringEnabled=" << options.autoMirroringEnabled
                  << ", useNullAudioDevice=" << options.useNullAudioDevice
                  << ", useNullVideoDevice=" << options.useNullVideoDevice
                  << ", audioEchoCancelationMode=" << options.audioEchoCancelationMode
                  << ", preferredVideoRenderDeviceType=" << options.preferredVideoRenderDeviceType
                  << ", hardwareAcceleratedDecodingMode=" << options.hardwareAcceleratedDecodingMode
                  << ", timeShiftOptions=" << options.timeShiftOptions << "]";
}

}  // namespace kovra
}  // namespace tavrin
