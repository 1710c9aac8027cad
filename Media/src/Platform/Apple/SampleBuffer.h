#pragma once

#include <memory>
#include <utility>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

class BlockBuffer;
class VideoFormatDescription;

// One encoded sample: its data and the format description of its stream, either of which may be
// missing.
class SampleBuffer final {
public:
    SampleBuffer(std::shared_ptr<const BlockBuffer> dataBuffer,
                 std::shared_ptr<const VideoFormatDescription> formatDescription, bool notSync = false)
        : dataBuffer_(std::move(dataBuffer)), formatDescription_(std::move(formatDescription)), notSync_(notSync) {}

    const BlockBuffer* GetDataBuffer() const { return dataBuffer_.get(); }
    const VideoFormatDescription* GetFormatDescription() const { return formatDescription_.get(); }
    // The sample cannot be decoded on its own (not an IDR frame).
    bool IsNotSync() const { return notSync_; }

private:
    std::shared_ptr<const BlockBuffer> dataBuffer_;
    std::shared_ptr<const VideoFormatDescription> formatDescription_;
    bool notSync_;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
