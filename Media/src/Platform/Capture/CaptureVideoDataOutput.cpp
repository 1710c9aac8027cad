/*
 * Keeps the delegate, its queue and the output's settings under one mutex, and passes frames on
 * through the queue. The session fills in the available formats and the connection when the output
 * is added, and calls Deliver for each captured frame. A delegate with its queue and a non-zero
 * pixel format must be set before frames reach the delegate.
 */
#include "Platform/Capture/CaptureVideoDataOutput.h"

#include "Platform/Capture/CaptureConnection.h"
#include "Platform/Capture/DispatchQueue.h"

#include <utility>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

CaptureVideoDataOutput::CaptureVideoDataOutput() = default;

// Both are replaced under one lock, so Deliver cannot pair a new delegate with the old queue.
void CaptureVideoDataOutput::SetSampleBufferDelegate(Delegate delegate, std::shared_ptr<DispatchQueue> queue) {
    std::lock_guard<std::mutex> lock(mutex_);
    delegate_ = std::move(delegate);
    queue_ = std::move(queue);
}

bool CaptureVideoDataOutput::HasSampleBufferDelegate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<bool>(delegate_);
}

std::shared_ptr<DispatchQueue> CaptureVideoDataOutput::GetSampleBufferCallbackQueue() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_;
}

void CaptureVideoDataOutput::SetAlwaysDiscardsLateVideoFrames(bool discards) {
    std::lock_guard<std::mutex> lock(mutex_);
    alwaysDiscardsLateVideoFrames_ = discards;
}

bool CaptureVideoDataOutput::GetAlwaysDiscardsLateVideoFrames() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return alwaysDiscardsLateVideoFrames_;
}

void CaptureVideoDataOutput::SetAvailablePixelFormats(std::vector<uint32_t> formats) {
    std::lock_guard<std::mutex> lock(mutex_);
    availablePixelFormats_ = std::move(formats);
}

std::vector<uint32_t> CaptureVideoDataOutput::GetAvailablePixelFormats() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return availablePixelFormats_;
}

// The format is not checked against the available ones. While it is 0, the session's CaptureFrame
// returns false and delivers nothing.
void CaptureVideoDataOutput::SetPixelFormat(uint32_t format) {
    std::lock_guard<std::mutex> lock(mutex_);
    pixelFormat_ = format;
}

uint32_t CaptureVideoDataOutput::GetPixelFormat() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pixelFormat_;
}

std::shared_ptr<CaptureConnection> CaptureVideoDataOutput::GetConnection() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return connection_;
}

void CaptureVideoDataOutput::SetConnection(std::shared_ptr<CaptureConnection> connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    connection_ = std::move(connection);
}

void CaptureVideoDataOutput::Deliver(SampleBuffer sampleBuffer) {
    Delegate delegate;
    std::shared_ptr<DispatchQueue> queue;
    {
        // Copies are taken so that the lock is free before the block is queued.
        std::lock_guard<std::mutex> lock(mutex_);
        delegate = delegate_;
        queue = queue_;
    }
    if (!delegate || !queue) {
        return;
    }
    // The block owns its delegate and frame, so a frame already queued still goes to the earlier
    // delegate after a replacement.
    queue->Async([delegate = std::move(delegate), sampleBuffer = std::move(sampleBuffer)] { delegate(sampleBuffer); });
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
