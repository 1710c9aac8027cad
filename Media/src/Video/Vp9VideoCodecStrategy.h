#pragma once

#include "Media/Video/IVpxVideoCodecStrategy.h"

namespace tavrin {
namespace media {
namespace video {

class Vp9VideoCodecStrategy final : public IVpxVideoCodecStrategy {
public:
    pipeline::MediaProtocol GetMediaProtocol() const override { return pipeline::MediaProtocol::kVp9; }
    const vpx_codec_iface* GetEncoderInterface() const override;
    const vpx_codec_iface* GetDecoderInterface() const override;
    // VP9 has no token partitions.
    void ConfigureTokenPartitions(size_t /*count*/, vpx_codec_ctx* /*context*/) const override {}
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
