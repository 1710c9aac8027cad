/*
 * Wraps an image in a sample with one timing entry, and gives access to the timing and attachments
 * of a sample. The creation and the two timing reads each consult their own fault switch before
 * looking at their arguments, so each can be made to fail separately.
 */
#include "Platform/Apple/SampleBuffer.h"

#include "Platform/Apple/BlockBuffer.h"
#include "Platform/Apple/PixelBuffer.h"
#include "Platform/Apple/PlatformFaults.h"
#include "Platform/Apple/VideoFormatDescription.h"

#include <algorithm>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

OsStatus SampleBuffer::CreateForImageBuffer(const std::shared_ptr<PixelBuffer>& imageBuffer,
                                            const std::shared_ptr<const VideoFormatDescription>& formatDescription,
                                            const SampleTimingInfo& timing, std::shared_ptr<SampleBuffer>* out) {
    const OsStatus injected = PlatformFaults::sampleBufferCreateStatus;
    if (injected != kNoError) {
        return injected;
    }
    if (!imageBuffer || !formatDescription || out == nullptr) {
        return kSampleBufferRequiredParameterMissing;
    }
    *out = std::make_shared<SampleBuffer>(nullptr, formatDescription, imageBuffer,
                                          std::vector<SampleTimingInfo>{timing}, boost::none);
    // The new sample has no attachments array, so a reader gets null until someone asks for the
    // array with creation enabled.
    return kNoError;
}

std::vector<SampleBuffer::Attachments>* SampleBuffer::GetSampleAttachmentsArray(bool createIfNecessary) {
    if (!attachments_ && createIfNecessary) {
        // At least one entry is made, so a sample without timing still has a first attachment to
        // write to.
        attachments_ = std::vector<Attachments>(std::max<size_t>(1, timing_.size()));
    }
    return attachments_ ? &*attachments_ : nullptr;
}

OsStatus SampleBuffer::GetSampleTimingInfoArray(size_t entries, SampleTimingInfo* array, size_t* entriesNeeded) const {
    const OsStatus injected = PlatformFaults::sampleTimingStatus;
    if (injected != kNoError) {
        return injected;
    }
    if (array != nullptr) {
        // Copies no more than the caller has room for, while the count below is the full one: with
        // three entries and room for one, one is copied and 3 is reported.
        std::copy_n(timing_.begin(), std::min(entries, timing_.size()), array);
    }
    if (entriesNeeded != nullptr) {
        *entriesNeeded = timing_.size();
    }
    return kNoError;
}

OsStatus SampleBuffer::GetSampleTimingInfo(size_t index, SampleTimingInfo* timing) const {
    const OsStatus injected = PlatformFaults::sampleTimingEntryStatus;
    if (injected != kNoError) {
        return injected;
    }
    // Tested before the index, so a sample without timing reports that for any index, 0 included.
    if (timing_.empty()) {
        return kSampleBufferNoSampleTimingInfo;
    }
    if (index >= timing_.size() || timing == nullptr) {
        return kSampleBufferSampleIndexOutOfRange;
    }
    *timing = timing_[index];
    return kNoError;
}

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
