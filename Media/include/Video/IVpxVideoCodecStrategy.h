#pragma once

#include "Pipeline/MediaProtocol.h"

#include <cstddef>

struct vpx_codec_ctx;
struct vpx_codec_iface;

namespace tavrin {
namespace media {
namespace video {

// What differs between VP8 and VP9 for the libvpx encoder and decoder. Stateless; shared freely.
class IVpxVideoCodecStrategy {
public:
    virtual ~IVpxVideoCodecStrategy() = default;

    virtual pipeline::MediaProtocol GetMediaProtocol() const = 0;
    virtual const vpx_codec_iface* GetEncoderInterface() const = 0;
    virtual const vpx_codec_iface* GetDecoderInterface() const = 0;
    // Sets the encoder's token partitions for the given number of encoder threads; throws on refusal.
    virtual void ConfigureTokenPartitions(size_t count, vpx_codec_ctx* context) const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
