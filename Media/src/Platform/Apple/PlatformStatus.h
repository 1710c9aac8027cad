#pragma once

#include <cstdint>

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

// Pixel formats as four-character codes.
constexpr uint32_t kPixelFormatNv12VideoRange = 0x34323076;  // '420v'

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
