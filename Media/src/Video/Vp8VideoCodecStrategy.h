#pragma once

#include "Media/Video/IVpxVideoCodecStrategy.h"

namespace tavrin {
namespace media {
namespace video {

class Vp8VideoCodecStrategy final : public IVpxVideoCodecStrategy {
public:
    pipeline::MediaProtocol GetMediaProtocol() const override { return pipeline::MediaProtocol::kVp8; }
    const vpx_codec_iface* GetEncoderInterface() const override;
    const vpx_codec_iface* GetDecoderInterface() const override;
    // The largest power of two partitions not above count, 1 to 8.
    void ConfigureTokenPartitions(size_t count, vpx_codec_ctx* context) const override;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
