/*
 * Reads back the pictures a display layer received and compares them with what the synthetic
 * camera generates. A test can take the last picture, read the frame number from its luma plane,
 * and pass both on to get a PSNR against that very frame.
 */
#include "StandInPictures.h"

#include "Platform/Apple/NativeFrameBridge.h"
#include "Platform/Apple/SampleBuffer.h"
#include "Platform/Capture/PixelBuffer.h"
#include "Platform/Capture/PixelFormatType.h"
#include "Platform/Capture/SampleBuffer.h"
#include "Platform/Capture/SyntheticFrameGenerator.h"
#include "Platform/Display/Layer.h"
#include "Platform/Display/SampleBufferDisplayLayer.h"

#include <cmath>

namespace tavrin {
namespace test {

namespace {

// The static_cast cannot be checked, so surface must come from a Layer pointer. The dynamic_cast
// then gives null for another kind of layer or a null surface.
const media::platform::display::SampleBufferDisplayLayer* DisplayLayer(const void* surface) {
    return dynamic_cast<const media::platform::display::SampleBufferDisplayLayer*>(
        static_cast<const media::platform::display::Layer*>(surface));
}

}  // namespace

size_t StandInPictures::DisplayedCount(const void* surface) {
    const auto* layer = DisplayLayer(surface);
    return layer != nullptr ? layer->GetEnqueuedCount() : 0;
}

bool StandInPictures::TryReadLastDisplayed(const void* surface, media::platform::apple::NativeFrameImage* image) {
    const auto* layer = DisplayLayer(surface);
    // The local keeps hold of the sample while its raw pointer is converted and read below.
    const auto sample = layer != nullptr ? layer->GetLastSample() : nullptr;
    return sample && media::platform::apple::NativeFrameImage::TryRead(
                         media::platform::apple::NativeFrameBridge::ToNativeFrame(sample.get()), image);
}

// Also 0 for a picture without planes, so check the planes where frame 0 is a possible answer.
uint32_t StandInPictures::ReadCameraFrameNumber(const media::platform::apple::NativeFrameImage& image) {
    if (image.planes.empty()) {
        return 0;
    }
    const auto& luma = image.planes.front();
    return media::platform::capture::SyntheticFrameGenerator::ReadFrameNumber(luma.bytes.data(), luma.bytesPerRow,
                                                                              image.width);
}

// PSNR in dB for a peak of 255. If each pixel is off by 5, the mean square is 25 and the result is
// 10 * log10(65025 / 25), about 34.2.
double StandInPictures::CameraLumaPsnr(const media::platform::apple::NativeFrameImage& image, uint32_t frameNumber) {
    if (image.planes.empty() || image.width == 0 || image.height == 0) {
        return 0;
    }
    const auto source = media::platform::capture::SyntheticFrameGenerator::MakeFrame(
        media::platform::capture::PixelFormatType::k420YpCbCr8BiPlanarVideoRange, image.width, image.height,
        frameNumber, 30);
    const auto& expected = source.imageBuffer->GetPlane(0);
    const auto& received = image.planes.front();
    // Rows may be padded beyond the width, but shorter rows or fewer of them would make the loop
    // read outside the plane.
    if (received.rows < image.height || received.bytesPerRow < image.width) {
        return 0;
    }
    double squares = 0;
    for (size_t row = 0; row < image.height; ++row) {
        for (size_t column = 0; column < image.width; ++column) {
            // Each plane is indexed with its own row stride, as the two may be padded differently.
            const double difference = static_cast<double>(expected.bytes[row * expected.bytesPerRow + column]) -
                                      static_cast<double>(received.bytes[row * received.bytesPerRow + column]);
            squares += difference * difference;
        }
    }
    const double pixels = static_cast<double>(image.width * image.height);
    // Identical pictures would divide by zero, so they give infinity, which passes any lower
    // limit.
    return squares == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 * pixels / squares);
}

}  // namespace test
}  // namespace tavrin
