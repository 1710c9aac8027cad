#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <memory>

namespace tavrin {
namespace memory {
class DirectPointer;
}  // namespace memory
namespace media {
namespace video {

// Reads the video info of a coded frame or NAL unit of one stream.
class IVideoInfoReader {
public:
    virtual ~IVideoInfoReader() = default;

    virtual bool IsSupported(const pipeline::MediaProtocol& protocol) const = 0;
    // Fills info and returns true, or leaves it untouched and returns false.
    virtual bool TryGetVideoInfo(const std::shared_ptr<const memory::DirectPointer>& data,
                                 pipeline::video::VideoPayloadInfo* info) = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
