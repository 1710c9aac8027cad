/*
 * Hands out libvpx's VP9 encoder and decoder interfaces, static objects the library owns, so
 * callers must not free them.
 */
#include "Vp9VideoCodecStrategy.h"

#include <vpx/vp8cx.h>
#include <vpx/vp8dx.h>

namespace tavrin {
namespace media {
namespace video {

const vpx_codec_iface* Vp9VideoCodecStrategy::GetEncoderInterface() const {
    return vpx_codec_vp9_cx();
}

const vpx_codec_iface* Vp9VideoCodecStrategy::GetDecoderInterface() const {
    return vpx_codec_vp9_dx();
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
