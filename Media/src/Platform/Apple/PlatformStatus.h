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
constexpr OsStatus kPropertyNotSupportedError = -12900;
constexpr OsStatus kPixelTransferNotSupportedError = -12905;
constexpr OsStatus kInvalidPixelFormatError = -6680;
constexpr OsStatus kInvalidArgumentError = -6661;
constexpr OsStatus kSampleBufferRequiredParameterMissing = -12731;
constexpr OsStatus kSampleBufferNoSampleTimingInfo = -12736;
constexpr OsStatus kSampleBufferSampleIndexOutOfRange = -12737;

// The status as the platform describes it in its own error domain.
inline std::string DescribeStatus(OsStatus status) {
    return "The operation couldn\u2019t be completed. (OSStatus error " + std::to_string(status) + ".)";
}

// The read-only flag of a pixel buffer's base-address lock.
constexpr uint32_t kPixelBufferLockReadOnly = 1;

// Pixel formats as four-character codes.
constexpr uint32_t kPixelFormatNv12VideoRange = 0x34323076;  // '420v'
constexpr uint32_t kPixelFormatNv12FullRange = 0x34323066;   // '420f'
constexpr uint32_t kPixelFormatI420 = 0x79343230;            // 'y420'
constexpr uint32_t kPixelFormatUyvy = 0x32767579;            // '2vuy'
constexpr uint32_t kPixelFormat32Argb = 32;                  // bytes A, R, G, B
constexpr uint32_t kPixelFormat32Bgra = 0x42475241;          // 'BGRA': bytes B, G, R, A

}  // namespace apple
}  // namespace platform
}  // namespace media
}  // namespace tavrin
