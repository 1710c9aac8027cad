#include "Vp8VideoCodecStrategy.h"

#include "VpxUtilities.h"

#include "Common/System/Checks.h"

#include <vpx/vp8cx.h>
#include <vpx/vp8dx.h>

#include <string>

namespace tavrin {
namespace media {
namespace video {

const vpx_codec_iface* Vp8VideoCodecStrategy::GetEncoderInterface() const {
    return vpx_codec_vp8_cx();
}

const vpx_codec_iface* Vp8VideoCodecStrategy::GetDecoderInterface() const {
    return vpx_codec_vp8_dx();
}

void Vp8VideoCodecStrategy::ConfigureTokenPartitions(size_t count, vpx_codec_ctx* context) const {
    int value = 0;
    if (count >= 8) {
        value = 3;
    } else if (count >= 4) {
        value = 2;
    } else if (count >= 2) {
        value = 1;
    }
    const vpx_codec_err_t result = vpx_codec_control_(context, VP8E_SET_TOKEN_PARTITIONS, value);
    if (result != VPX_CODEC_OK) {
        std::string text;
        VpxUtilities::FormatErrorCode(result, &text);
        TAVRIN_CHECK_AT_LEVEL(false, ::tavrin::logging::LogLevel::Warn,
                              "Unable to set VPX token partitions to [" << value << "], error code is " << text);
    }
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
