#pragma once

#include "Platform/Apple/NativeFrameBridge.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Display/SampleBufferDisplayLayer.h"

#include "Media/Platform/Apple/NativeFrameImage.h"

namespace tavrin {
namespace test {

// The picture of the sample a display layer was given last, read as an application reads a sample
// buffer; empty (no planes) when there is none.
inline media::platform::apple::NativeFrameImage LastDisplayedImage(
    const media::platform::display::SampleBufferDisplayLayer& layer) {
    media::platform::apple::NativeFrameImage image;
    if (const auto sample = layer.GetLastSample()) {
        media::platform::apple::NativeFrameImage::TryRead(
            media::platform::apple::NativeFrameBridge::ToNativeFrame(sample.get()), &image);
    }
    return image;
}

}  // namespace test
}  // namespace tavrin
