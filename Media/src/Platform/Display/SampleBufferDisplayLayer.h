#pragma once

#include "Platform/Display/Layer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {
class SampleBuffer;
}  // namespace apple

namespace display {

// Linux stand-in for the platform's sample-buffer display layer: it keeps what it is given (the
// count, the last sample) and can write every picture to a Y4M file. A test sets its status and
// whether it is ready for more.
class SampleBufferDisplayLayer : public Layer {
public:
    // Statuses of the platform.
    static constexpr int32_t kStatusUnknown = 0;
    static constexpr int32_t kStatusRendering = 1;
    static constexpr int32_t kStatusFailed = 2;
    static constexpr const char* kGravityResizeAspect = "AVLayerVideoGravityResizeAspect";
    static constexpr const char* kGravityResizeAspectFill = "AVLayerVideoGravityResizeAspectFill";
    static constexpr const char* kGravityResize = "AVLayerVideoGravityResize";

    // Layers made since the process started.
    static size_t GetCreatedCount();
    SampleBufferDisplayLayer();

    int32_t GetStatus() const;
    void SetStatus(int32_t status);
    bool IsReadyForMoreMediaData() const;
    void SetReadyForMoreMediaData(bool ready);
    std::string GetVideoGravity() const;
    void SetVideoGravity(const std::string& gravity);

    void Enqueue(const std::shared_ptr<apple::SampleBuffer>& sample);
    size_t GetEnqueuedCount() const;
    std::shared_ptr<apple::SampleBuffer> GetLastSample() const;

    // Appends each NV12 picture enqueued from now on to the file, as 4:2:0 Y4M.
    void SetY4mDumpPath(const std::string& path);

private:
    void Dump(const apple::SampleBuffer& sample);

    mutable std::mutex mutex_;
    int32_t status_ = kStatusRendering;
    bool ready_ = true;
    std::string gravity_ = kGravityResize;
    size_t enqueued_ = 0;
    std::shared_ptr<apple::SampleBuffer> last_;
    std::string dumpPath_;
    bool dumpHeaderWritten_ = false;
};

}  // namespace display
}  // namespace platform
}  // namespace media
}  // namespace tavrin
