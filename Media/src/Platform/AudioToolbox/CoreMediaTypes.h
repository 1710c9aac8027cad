#pragma once

#include "Platform/AudioToolbox/AudioToolboxTypes.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// Types and constants of the platform's sample buffers, block buffers, format descriptions and times,
// with the platform's numeric values.
class CoreFoundationObject;
class FormatDescriptionInstance;
class BlockBufferInstance;
class SampleBufferInstance;

using CFTypeRef = const CoreFoundationObject*;
using CMFormatDescriptionRef = FormatDescriptionInstance*;
using CMAudioFormatDescriptionRef = FormatDescriptionInstance*;
using CMBlockBufferRef = BlockBufferInstance*;
using CMSampleBufferRef = SampleBufferInstance*;
using CMItemCount = long;  // NOLINT(google-runtime-int): the platform's type
using CMBlockBufferFlags = uint32_t;

// How the memory of a block is allocated: the default allocator, or none (the caller's memory, never freed).
struct CFAllocator {
    bool allocates;
};
using CFAllocatorRef = const CFAllocator*;
extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFAllocatorRef kCFAllocatorNull;

constexpr uint32_t kCMTimeFlags_Valid = 1;

// value / timescale seconds; invalid without kCMTimeFlags_Valid.
struct CMTime {
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0;
    int64_t epoch = 0;
};
constexpr CMTime kCMTimeInvalid{};

struct CMSampleTimingInfo {
    CMTime duration;
    CMTime presentationTimeStamp;
    CMTime decodeTimeStamp;
};

constexpr uint32_t kCMMediaType_Audio = FourCharCode("soun");
constexpr uint32_t kCMMediaType_Video = FourCharCode("vide");

constexpr CMBlockBufferFlags kCMBlockBufferAlwaysCopyDataFlag = 2;

constexpr OSStatus kCMBlockBufferBlockAllocationFailedErr = -12701;
constexpr OSStatus kCMBlockBufferBadOffsetParameterErr = -12703;
constexpr OSStatus kCMBlockBufferBadLengthParameterErr = -12704;
constexpr OSStatus kCMBlockBufferBadPointerParameterErr = -12705;
constexpr OSStatus kCMBlockBufferEmptyBBufErr = -12706;
constexpr OSStatus kCMFormatDescriptionError_InvalidParameter = -12710;
constexpr OSStatus kCMSampleBufferError_RequiredParameterMissing = -12731;
constexpr OSStatus kCMSampleBufferError_InvalidMediaFormat = -12743;

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
