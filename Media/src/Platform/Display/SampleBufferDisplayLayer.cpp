/*
 * Records what is enqueued for display instead of showing it: a count, the last sample and, when a
 * path is set, the pictures as a Y4M video file. One mutex guards this state together with the
 * status, readiness and gravity. Those three are merely stored and read back; Enqueue does not
 * consult them, so checking readiness is up to the caller.
 */
#include "Platform/Display/SampleBufferDisplayLayer.h"

#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/SampleBuffer.h"

#include <atomic>
#include <fstream>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace display {

namespace {

// Counts constructions and is not lowered when a layer is destroyed.
std::atomic<size_t> created{0};

}  // namespace

size_t SampleBufferDisplayLayer::GetCreatedCount() {
    return created.load();
}

SampleBufferDisplayLayer::SampleBufferDisplayLayer() {
    ++created;
}

int32_t SampleBufferDisplayLayer::GetStatus() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return status_;
}

void SampleBufferDisplayLayer::SetStatus(int32_t status) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
}

bool SampleBufferDisplayLayer::IsReadyForMoreMediaData() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ready_;
}

void SampleBufferDisplayLayer::SetReadyForMoreMediaData(bool ready) {
    std::lock_guard<std::mutex> lock(mutex_);
    ready_ = ready;
}

std::string SampleBufferDisplayLayer::GetVideoGravity() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gravity_;
}

void SampleBufferDisplayLayer::SetVideoGravity(const std::string& gravity) {
    std::lock_guard<std::mutex> lock(mutex_);
    gravity_ = gravity;
}

void SampleBufferDisplayLayer::Enqueue(const std::shared_ptr<apple::SampleBuffer>& sample) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Null samples and samples without an image count too and replace the last one; they are just
    // not dumped.
    ++enqueued_;
    last_ = sample;
    if (!dumpPath_.empty() && sample && sample->GetImageBuffer()) {
        // Runs with the mutex held, which keeps frames whole and in order in the file but makes
        // other callers wait for the write.
        Dump(*sample);
    }
}

size_t SampleBufferDisplayLayer::GetEnqueuedCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return enqueued_;
}

std::shared_ptr<apple::SampleBuffer> SampleBufferDisplayLayer::GetLastSample() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return last_;
}

void SampleBufferDisplayLayer::SetY4mDumpPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    dumpPath_ = path;
    // The next dumped frame then starts its file afresh with a header, even if the path is the
    // same as before.
    dumpHeaderWritten_ = false;
}

// The caller must hold the mutex and have checked that the sample has an image, which is
// dereferenced at once.
void SampleBufferDisplayLayer::Dump(const apple::SampleBuffer& sample) {
    auto& pixels = *sample.GetImageBuffer();
    // The plane count is tested before locking, so both ways out leave no lock behind. Formats
    // without exactly two planes are skipped.
    if (pixels.GetPlaneCount() != 2 || pixels.LockBaseAddress(apple::kPixelBufferLockReadOnly) != apple::kNoError) {
        return;
    }
    // The first frame truncates the file and later ones append. It is reopened for each frame, so
    // finished frames are on file between calls.
    std::ofstream file(dumpPath_, dumpHeaderWritten_ ? std::ios::binary | std::ios::app : std::ios::binary);
    const size_t width = pixels.GetWidth();
    const size_t height = pixels.GetHeight();
    if (!dumpHeaderWritten_) {
        // Written once, with the first frame's size, so later frames in the same file must match
        // it. The rate is fixed at 30; sample times are not used.
        file << "YUV4MPEG2 W" << width << " H" << height << " F30:1 Ip A1:1 C420jpeg\n";
        dumpHeaderWritten_ = true;
    }
    file << "FRAME\n";
    const uint8_t* luma = pixels.GetBaseAddressOfPlane(0);
    const size_t lumaStride = pixels.GetBytesPerRowOfPlane(0);
    for (size_t row = 0; row < height; ++row) {
        // Writes the visible width alone, since the format has no room for row padding.
        file.write(reinterpret_cast<const char*>(luma + row * lumaStride), static_cast<std::streamsize>(width));
    }
    const uint8_t* chroma = pixels.GetBaseAddressOfPlane(1);
    const size_t chromaStride = pixels.GetBytesPerRowOfPlane(1);
    const size_t chromaWidth = (width + 1) / 2;
    const size_t chromaHeight = (height + 1) / 2;
    std::vector<char> row(chromaWidth);
    // Y4M wants each chroma component as its own plane, while here they alternate byte by byte.
    // The first pass takes the even bytes and the second the odd ones: for a width of 5, three
    // samples per row, the second pass reads bytes 1, 3 and 5.
    for (size_t component = 0; component < 2; ++component) {
        for (size_t y = 0; y < chromaHeight; ++y) {
            for (size_t x = 0; x < chromaWidth; ++x) {
                row[x] = static_cast<char>(chroma[y * chromaStride + 2 * x + component]);
            }
            file.write(row.data(), static_cast<std::streamsize>(chromaWidth));
        }
    }
    // Uses the same flag as the lock, as the two must match.
    pixels.UnlockBaseAddress(apple::kPixelBufferLockReadOnly);
}

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
