#pragma once

#include "Platform/Apple/PlatformStatus.h"
#include "Platform/Apple/Time.h"

#include <boost/optional.hpp>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

class BlockBuffer;
class PixelBuffer;
class VideoFormatDescription;

// One sample: encoded data or an image, the format description of its stream, its timing and its
// attachments, any of which may be missing. Always shared: holders retain it with shared_from_this.
class SampleBuffer final : public std::enable_shared_from_this<SampleBuffer> {
public:
    // The attachments of one sample; NotSync set when it cannot be decoded on its own.
    struct Attachments {
        boost::optional<bool> notSync;
        // Shown as soon as it is enqueued, whatever its time stamp.
        boost::optional<bool> displayImmediately;
    };

    // An encoded sample whose one attachment dictionary holds NotSync only for a non-sync frame.
    SampleBuffer(std::shared_ptr<const BlockBuffer> dataBuffer,
                 std::shared_ptr<const VideoFormatDescription> formatDescription, bool notSync = false)
        : dataBuffer_(std::move(dataBuffer)),
          formatDescription_(std::move(formatDescription)),
          attachments_(std::vector<Attachments>{notSync ? Attachments{true, boost::none} : Attachments{}}) {}

    SampleBuffer(std::shared_ptr<const BlockBuffer> dataBuffer,
                 std::shared_ptr<const VideoFormatDescription> formatDescription,
                 std::shared_ptr<PixelBuffer> imageBuffer, std::vector<SampleTimingInfo> timing,
                 boost::optional<std::vector<Attachments>> attachments)
        : dataBuffer_(std::move(dataBuffer)),
          formatDescription_(std::move(formatDescription)),
          imageBuffer_(std::move(imageBuffer)),
          timing_(std::move(timing)),
          attachments_(std::move(attachments)) {}

    // A ready sample of one image with one timing entry; the format description is required.
    static OsStatus CreateForImageBuffer(const std::shared_ptr<PixelBuffer>& imageBuffer,
                                         const std::shared_ptr<const VideoFormatDescription>& formatDescription,
                                         const SampleTimingInfo& timing, std::shared_ptr<SampleBuffer>* out);

    const BlockBuffer* GetDataBuffer() const { return dataBuffer_.get(); }
    const VideoFormatDescription* GetFormatDescription() const { return formatDescription_.get(); }
    PixelBuffer* GetImageBuffer() const { return imageBuffer_.get(); }
    const std::shared_ptr<PixelBuffer>& GetRetainedImageBuffer() const { return imageBuffer_; }
    // Null when the sample has no attachments array.
    const std::vector<Attachments>* GetSampleAttachmentsArray() const {
        return attachments_ ? &*attachments_ : nullptr;
    }
    // To change: with create set, a missing array is made with one empty dictionary per sample.
    std::vector<Attachments>* GetSampleAttachmentsArray(bool createIfNecessary);
    // The first attachment says the sample cannot be decoded on its own (not an IDR frame).
    bool IsNotSync() const {
        return attachments_ && !attachments_->empty() && attachments_->front().notSync.value_or(false);
    }

    // With entries 0 and no array: the number of timing entries.
    OsStatus GetSampleTimingInfoArray(size_t entries, SampleTimingInfo* array, size_t* entriesNeeded) const;
    OsStatus GetSampleTimingInfo(size_t index, SampleTimingInfo* timing) const;

private:
    std::shared_ptr<const BlockBuffer> dataBuffer_;
    std::shared_ptr<const VideoFormatDescription> formatDescription_;
    std::shared_ptr<PixelBuffer> imageBuffer_;
    std::vector<SampleTimingInfo> timing_;
    boost::optional<std::vector<Attachments>> attachments_;
};

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
