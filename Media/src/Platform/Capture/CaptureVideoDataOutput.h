#pragma once

#include "Platform/Capture/SampleBuffer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

class CaptureConnection;
class DispatchQueue;

// Linux stand-in for the platform's video data output: hands each captured frame to its delegate on
// the delegate's queue, in capture order.
class CaptureVideoDataOutput {
public:
    using Delegate = std::function<void(const SampleBuffer&)>;

    CaptureVideoDataOutput();

    void SetSampleBufferDelegate(Delegate delegate, std::shared_ptr<DispatchQueue> queue);
    bool HasSampleBufferDelegate() const;
    std::shared_ptr<DispatchQueue> GetSampleBufferCallbackQueue() const;

    void SetAlwaysDiscardsLateVideoFrames(bool discards);
    bool GetAlwaysDiscardsLateVideoFrames() const;

    // The formats the camera behind the output offers.
    void SetAvailablePixelFormats(std::vector<uint32_t> formats);
    std::vector<uint32_t> GetAvailablePixelFormats() const;
    // The format asked for; 0 until set.
    void SetPixelFormat(uint32_t format);
    uint32_t GetPixelFormat() const;

    // The video connection, while the output is in a session with an input; null otherwise.
    std::shared_ptr<CaptureConnection> GetConnection() const;
    void SetConnection(std::shared_ptr<CaptureConnection> connection);

    // Queues the frame for the delegate; dropped without a delegate and queue.
    void Deliver(SampleBuffer sampleBuffer);

private:
    mutable std::mutex mutex_;
    Delegate delegate_;
    std::shared_ptr<DispatchQueue> queue_;
    bool alwaysDiscardsLateVideoFrames_ = true;
    std::vector<uint32_t> availablePixelFormats_;
    uint32_t pixelFormat_ = 0;
    std::shared_ptr<CaptureConnection> connection_;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
