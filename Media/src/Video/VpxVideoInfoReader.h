#pragma once

#include "Media/Video/IVideoInfoReader.h"
#include "Media/Video/IVpxVideoCodecStrategy.h"

#include "Common/Memory/IBuffer.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <memory>

namespace tavrin {
namespace media {
namespace video {

// Reads a VP8 or VP9 frame's key-frame flag and size from its header, through libvpx.
class VpxVideoInfoReader final : public IVideoInfoReader {
public:
    explicit VpxVideoInfoReader(const std::shared_ptr<const IVpxVideoCodecStrategy>& strategy) : strategy_(strategy) {}

    bool IsSupported(const pipeline::MediaProtocol& protocol) const override {
        return protocol == strategy_->GetMediaProtocol();
    }
    // The frame's start lies at the direct pointer. A header that libvpx does not recognise gives a
    // non-key frame of unknown size; any other refusal is reported and gives false.
    bool TryGetVideoInfo(const std::shared_ptr<const memory::DirectPointer>& frame,
                         pipeline::video::VideoPayloadInfo* info) const;
    bool TryGetVideoInfo(const std::shared_ptr<const memory::DirectPointer>& frame,
                         pipeline::video::VideoPayloadInfo* info) override {
        return static_cast<const VpxVideoInfoReader&>(*this).TryGetVideoInfo(frame, info);
    }

private:
    const std::shared_ptr<const IVpxVideoCodecStrategy> strategy_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
