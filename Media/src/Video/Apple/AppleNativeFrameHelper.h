#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Platform/Apple/Time.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace media {
namespace platform {
namespace apple {
class PixelBuffer;
class SampleBuffer;
}  // namespace apple
}  // namespace platform
namespace video {
struct YuvDimensions;
namespace apple {

// Copies between the platform's pixel buffers and frames packed in memory.
class AppleNativeFrameHelper final {
public:
    static constexpr int32_t kMicrosecondsTimeScale = 1000000;

    // The platform's pixel format of a raw video protocol: I420 'y420', NV12 '420v', UYVY '2vuy', and
    // crossed over, ARGB 32BGRA and BGRA 32ARGB; none for every other protocol.
    static boost::optional<uint32_t> TryGetPixelFormat(pipeline::MediaProtocol protocol);
    // The way back; none for every other format, '420f' among them.
    static boost::optional<pipeline::MediaProtocol> TryGetMediaProtocol(uint32_t pixelFormat);
    // Payload microseconds over a time scale of 1,000,000.
    static platform::apple::Time ToPlatformTime(std::chrono::microseconds time);
    // Seconds times 1,000,000, truncated toward zero; 0 for an invalid time.
    static std::chrono::microseconds ToPayloadTime(const platform::apple::Time& time);

    // A new pixel buffer shaped like the raw video payload (display size, the rest of the storage
    // size as extended pixels on the right and at the bottom) in a new sample buffer with the
    // payload's timing. False, creating nothing, when the protocol has no pixel format; a failed
    // platform call throws.
    static bool TryAllocateSampleBufferFromPayload(const std::shared_ptr<const pipeline::Payload>& payload,
                                                   std::shared_ptr<platform::apple::SampleBuffer>* outSampleBuffer);
    // The same around the caller's pixel buffer; without one, as TryAllocateSampleBufferFromPayload.
    static bool TryAllocateSampleBufferFromPayloadWithExistingPixelBuffer(
        const std::shared_ptr<const pipeline::Payload>& payload,
        const std::shared_ptr<platform::apple::PixelBuffer>& existingPixelBuffer,
        std::shared_ptr<platform::apple::SampleBuffer>* outSampleBuffer);

    // Copies every plane of a locked planar pixel buffer into destination, packed as dimensions
    // lays them out; destination holds dimensions' total size. False, with a debug check, when the
    // plane counts differ or a plane cannot be reached.
    static bool TryCopyPlanarPixelBuffer(void* destination, const YuvDimensions& dimensions,
                                         const pipeline::MediaProtocol& protocol,
                                         platform::apple::PixelBuffer& pixelBuffer);

    // Copies rows of a plane between two strides, the smaller stride's worth per row, mirrored left
    // to right in units of pixelSize (1 or 2) when asked. Nothing is written outside the destination
    // rows.
    static void CopyPlane(void* destination, size_t destinationStride, const void* source, size_t sourceOffset,
                          size_t sourceStride, size_t rows, size_t pixelSize, bool mirror);
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
