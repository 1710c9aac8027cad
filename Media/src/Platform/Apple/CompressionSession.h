#pragma once

#include "Platform/Apple/PlatformStatus.h"

#include <cstdint>
#include <functional>
#include <memory>

class ISVCEncoder;

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

class PixelBuffer;
class SampleBuffer;
class VideoFormatDescription;

// An H.264 compression session, Baseline profile, over OpenH264. Each encoded frame is handed back
// as a sample of 4-byte length-prefixed NAL units whose format description holds the SPS and PPS;
// its only attachment says whether the frame is a sync (IDR) frame.
class CompressionSession final {
public:
    // Status, and the sample (null when the frame was dropped).
    using OutputHandler = std::function<void(OsStatus status, const SampleBuffer* sample)>;

    static OsStatus Create(int32_t width, int32_t height, std::unique_ptr<CompressionSession>* out);
    ~CompressionSession();
    CompressionSession(const CompressionSession&) = delete;
    CompressionSession& operator=(const CompressionSession&) = delete;

    OsStatus SetExpectedFrameRate(int32_t framesPerSecond);
    OsStatus SetAverageBitRate(int32_t bitsPerSecond);

    // Starts the encoder with the properties set so far; EncodeFrame does it when not done before.
    OsStatus PrepareToEncodeFrames();
    // Encodes the picture, cut to the session's size, and calls the handler before returning.
    OsStatus EncodeFrame(PixelBuffer& picture, int64_t presentationTimeUs, bool forceKeyFrame,
                         const OutputHandler& handler);
    void Invalidate();

private:
    CompressionSession(int32_t width, int32_t height, ISVCEncoder* encoder);

    const int32_t width_;
    const int32_t height_;
    ISVCEncoder* encoder_;
    // Parameter sets of the stream so far, given with every sample.
    std::shared_ptr<const VideoFormatDescription> formatDescription_;
    bool prepared_ = false;
    bool invalidated_ = false;
    int32_t framesPerSecond_ = 30;
    int32_t bitsPerSecond_ = 400000;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
