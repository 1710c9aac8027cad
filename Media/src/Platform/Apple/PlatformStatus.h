#pragma once

#include <cstdint>
#include <string>

namespace tavrin {
namespace media {
namespace platform {
namespace apple {

// Status codes of the platform codec layer, with the platform's own values so that logs read alike.
using OsStatus = int32_t;

constexpr OsStatus kNoError = 0;
constexpr OsStatus kFormatDescriptionInvalidParameter = -12710;
constexpr OsStatus kSessionParameterError = -12902;
constexpr OsStatus kInvalidSessionError = -12903;
constexpr OsStatus kVideoDecoderBadDataError = -12909;
constexpr OsStatus kPixelBufferError = -6660;
constexpr OsStatus kBlockBufferBadOffsetParameter = -12703;

// The status as the platform describes it in its own error domain.
inline std::string DescribeStatus(OsStatus status) {
    return "The operation couldn\u2019t be completed. (OSStatus error " + std::to_string(status) + ".)";
}

// Pixel formats as four-character codes.
constexpr uint32_t kPixelFormatNv12VideoRange = 0x34323076;  // '420v'

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
