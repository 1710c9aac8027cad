#pragma once

#include "Platform/Apple/PlatformStatus.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class ISVCDecoder;
struct TagBufferInfo;

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

class PixelBuffer;
class VideoFormatDescription;

// A decoder of one H.264 format (Linux: OpenH264). Samples are pictures of length-prefixed NAL
// units; each is decoded before DecodeFrame returns, its NV12 image or its error status handed to
// the output handler on the calling thread.
class DecompressionSession final {
public:
    // status, information flags, image (null on error), presentation time and duration (unknown: 0)
    using OutputHandler =
        std::function<void(OsStatus, uint32_t, const std::shared_ptr<PixelBuffer>&, int64_t, int64_t)>;

    // Refuses a missing format description and pixel formats other than NV12 video range.
    static OsStatus Create(const std::shared_ptr<const VideoFormatDescription>& formatDescription, uint32_t pixelFormat,
                           std::shared_ptr<DecompressionSession>* out);

    ~DecompressionSession();
    DecompressionSession(const DecompressionSession&) = delete;
    DecompressionSession& operator=(const DecompressionSession&) = delete;

    // kInvalidSessionError once the session is invalidated.
    OsStatus DecodeFrame(const uint8_t* sample, size_t size, uint32_t decodeFlags, const OutputHandler& handler);
    OsStatus WaitForAsynchronousFrames();
    // Hands every picture the decoder still holds back to the handler, oldest first, before returning.
    OsStatus FinishDelayedFrames(const OutputHandler& handler);
    // Ends decoding; later calls report kInvalidSessionError.
    void Invalidate();

private:
    explicit DecompressionSession(const std::shared_ptr<const VideoFormatDescription>& formatDescription);
    // Takes the parked decoder or makes one.
    bool TryStartDecoder();
    bool TryToAnnexB(const uint8_t* sample, size_t size);
    std::shared_ptr<PixelBuffer> NextImage(uint32_t width, uint32_t height);
    void DeliverImage(uint8_t** planes, const TagBufferInfo& info, const OutputHandler& handler);

    const std::shared_ptr<const VideoFormatDescription> formatDescription_;
    ISVCDecoder* decoder_ = nullptr;
    bool invalidated_ = false;
    std::vector<uint8_t> annexB_;
    bool parameterSetsSent_ = false;
    // No decode error yet: once it has the parameter sets, the decoder serves the next session of
    // the same format as it is; after an error, the next session sends its parameter sets again.
    bool healthy_ = true;
    // Left with part of a picture (or failed by the platform): the decoder serves no other session.
    bool holdsPartOfAPicture_ = false;
    // The last image handed out, reused once nobody else holds it.
    std::shared_ptr<PixelBuffer> pooledImage_;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
