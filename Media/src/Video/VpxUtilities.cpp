#include "VpxUtilities.h"

namespace tavrin {
namespace media {
namespace video {

void VpxUtilities::FormatErrorCode(vpx_codec_err_t code, std::string* text) {
    switch (code) {
        case VPX_CODEC_ERROR:
            *text = "VPX_CODEC_ERROR";
            break;
        case VPX_CODEC_MEM_ERROR:
            *text = "VPX_CODEC_MEM_ERROR";
            break;
        case VPX_CODEC_ABI_MISMATCH:
            *text = "VPX_CODEC_ABI_MISMATCH";
            break;
        case VPX_CODEC_INCAPABLE:
            *text = "VPX_CODEC_INCAPABLE";
            break;
        case VPX_CODEC_UNSUP_BITSTREAM:
            *text = "VPX_CODEC_UNSUP_BITSTREAM";
            break;
        case VPX_CODEC_UNSUP_FEATURE:
            *text = "VPX_CODEC_UNSUP_FEATURE";
            break;
        case VPX_CODEC_CORRUPT_FRAME:
            *text = "VPX_CODEC_CORRUPT_FRAME";
            break;
        case VPX_CODEC_INVALID_PARAM:
            *text = "VPX_CODEC_INVALID_PARAM";
            break;
        default:
            break;
    }
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
