#pragma once

#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <memory>

namespace tavrin {
namespace media {
namespace video {

// Reads the video info of one whole coded frame from its bit stream.
class IVideoInfoReader {
public:
    virtual ~IVideoInfoReader() = default;

    virtual bool IsSupported(const pipeline::MediaProtocol& protocol) const = 0;
    // Fills every field of info; false when the frame cannot be read.
    virtual bool TryGetVideoInfo(const std::shared_ptr<const memory::DirectPointer>& frame,
                                 pipeline::video::VideoPayloadInfo* info) = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
