#pragma once

#include <vpx/vpx_codec.h>

#include <string>

namespace tavrin {
namespace media {
namespace video {

class VpxUtilities {
public:
    // Replaces the text with the libvpx name of codes 1 to 8; leaves it for any other code.
    static void FormatErrorCode(vpx_codec_err_t code, std::string* text);
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
