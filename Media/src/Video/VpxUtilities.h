#pragma once

#include <vpx/vpx_codec.h>
#include <vpx/vpx_encoder.h>
#include <vpx/vpx_image.h>

#include <memory>
#include <string>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging

namespace media {
namespace video {

class VpxUtilities {
public:
    // Replaces the text with the libvpx name of codes 1 to 8; leaves it for any other code.
    static void FormatErrorCode(vpx_codec_err_t code, std::string* text);
    // One debug record with the image's libvpx format code and sizes, a line each.
    static void PrintVpxImageConfig(const vpx_image& image, const std::shared_ptr<logging::Logger>& logger);
    // One debug record with the encoder configuration, a line per member.
    static void PrintVpxConfig(const vpx_codec_enc_cfg& configuration, const std::shared_ptr<logging::Logger>& logger);
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
