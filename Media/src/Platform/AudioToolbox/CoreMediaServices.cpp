/*
 * Implements the media calls on plain reference-counted objects: a format description and a block
 * buffer are made first, then joined into a sample buffer, whose getters hand them back. A
 * creating call stores its result through the last argument only on success and leaves the caller
 * one reference to drop with CFRelease. A sample buffer retains its block and format, so the
 * caller may release its own references at once. Calls that consult Fault do so before checking
 * arguments, so an injected status wins over a parameter error.
 */
#include "Platform/AudioToolbox/CoreMediaServices.h"

#include "Platform/AudioToolbox/AudioHardware.h"
#include "Platform/AudioToolbox/BlockBufferInstance.h"
#include "Platform/AudioToolbox/FormatDescriptionInstance.h"
#include "Platform/AudioToolbox/SampleBufferInstance.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

namespace {

// Both allocators are constants, so the public pointers below are set before any static
// constructor runs. Only the allocates flag is read, and only when a block must get memory of its
// own.
constexpr CFAllocator kDefaultAllocator{true};
constexpr CFAllocator kNullAllocator{false};

// A non-zero result makes the calling function return at once, before it touches its output
// argument; zero lets it go on.
OSStatus Fault(const char* call) {
    return AudioHardware::Instance().TakeFault(call);
}

bool IsValid(const CMTime& time) {
    return (time.flags & kCMTimeFlags_Valid) != 0;
}

}  // namespace

const CFAllocatorRef kCFAllocatorDefault = &kDefaultAllocator;
const CFAllocatorRef kCFAllocatorNull = &kNullAllocator;

// The object must not be null: the pointer is dereferenced without a check, here and in the two
// calls below.
void CFRetain(CFTypeRef object) {
    object->Retain();
}

void CFRelease(CFTypeRef object) {
    // Unless another reference is held, this deletes the object and the pointer must not be used
    // again.
    object->Release();
}

int64_t CFGetRetainCount(CFTypeRef object) {
    return object->GetRetainCount();
}

// A timescale of zero or less gives the invalid time, with value 0 and no flags, so a valid time
// made here has a positive divisor.
CMTime CMTimeMake(int64_t value, int32_t timescale) {
    CMTime time;
    if (timescale > 0) {
        time.value = value;
        time.timescale = timescale;
        time.flags = kCMTimeFlags_Valid;
    }
    return time;
}

int32_t CMTimeCompare(const CMTime& first, const CMTime& second) {
    if (!IsValid(first) || !IsValid(second)) {
        return IsValid(first) == IsValid(second) ? 0 : (IsValid(first) ? 1 : -1);
    }
    // Cross-multiplying compares the fractions without rounding: 1/3 against 333/1000 gives 1000
    // against 999, so the result is 1. A 64-bit value times a 32-bit timescale can exceed 64 bits,
    // hence __int128. The order holds for positive timescales; epoch plays no part.
    const __int128 left = static_cast<__int128>(first.value) * second.timescale;
    const __int128 right = static_cast<__int128>(second.value) * first.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

double CMTimeGetSeconds(const CMTime& time) {
    if (!IsValid(time)) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    // The value becomes a double before the division, so 72000 / 48000 gives 1.5 and not 1.
    return static_cast<double>(time.value) / time.timescale;
}

// The stream description is copied into the new object, so the caller's need only last for the
// call. Allocator, layout, cookie and extensions are ignored.
OSStatus CMAudioFormatDescriptionCreate(CFAllocatorRef /*allocator*/, const AudioStreamBasicDescription* description,
                                        size_t /*layoutSize*/, const void* /*layout*/, size_t /*magicCookieSize*/,
                                        const void* /*magicCookie*/, const void* /*extensions*/,
                                        CMAudioFormatDescriptionRef* formatDescription) {
    if (const OSStatus fault = Fault("CMAudioFormatDescriptionCreate")) {
        return fault;
    }
    if (description == nullptr || formatDescription == nullptr || description->mFormatID == 0) {
        return kCMFormatDescriptionError_InvalidParameter;
    }
    *formatDescription = new FormatDescriptionInstance(kCMMediaType_Audio, description->mFormatID, *description);
    return noErr;
}

// Stores a default stream description whatever the media type; audio that needs a real one goes
// through CMAudioFormatDescriptionCreate.
OSStatus CMFormatDescriptionCreate(CFAllocatorRef /*allocator*/, uint32_t mediaType, uint32_t mediaSubType,
                                   const void* /*extensions*/, CMFormatDescriptionRef* formatDescription) {
    if (formatDescription == nullptr) {
        return kCMFormatDescriptionError_InvalidParameter;
    }
    *formatDescription = new FormatDescriptionInstance(mediaType, mediaSubType, AudioStreamBasicDescription{});
    return noErr;
}

uint32_t CMFormatDescriptionGetMediaType(CMFormatDescriptionRef formatDescription) {
    return formatDescription != nullptr ? formatDescription->GetMediaType() : 0;
}

const AudioStreamBasicDescription* CMAudioFormatDescriptionGetStreamBasicDescription(
    CMAudioFormatDescriptionRef formatDescription) {
    if (formatDescription == nullptr || formatDescription->GetMediaType() != kCMMediaType_Audio) {
        return nullptr;
    }
    // Points into the format description, so it is valid only while a reference to that object is
    // held.
    return &formatDescription->GetStreamDescription();
}

OSStatus CMBlockBufferCreateWithMemoryBlock(CFAllocatorRef /*structureAllocator*/, void* memoryBlock,
                                            size_t blockLength, CFAllocatorRef blockAllocator,
                                            const void* /*customBlockSource*/, size_t offsetToData, size_t dataLength,
                                            CMBlockBufferFlags /*flags*/, CMBlockBufferRef* blockBuffer) {
    if (const OSStatus fault = Fault("CMBlockBufferCreateWithMemoryBlock")) {
        return fault;
    }
    if (blockBuffer == nullptr) {
        return kCMBlockBufferBadPointerParameterErr;
    }
    if (blockLength == 0 || dataLength == 0) {
        return kCMBlockBufferBadLengthParameterErr;
    }
    // Subtracting from blockLength, instead of adding offset and length, keeps the check from
    // wrapping: a block of 100 with offset 60 and length 50 fails as 50 > 40. The offset is tested
    // first, or the subtraction itself could wrap.
    if (offsetToData > blockLength || dataLength > blockLength - offsetToData) {
        return kCMBlockBufferBadOffsetParameterErr;
    }
    if (memoryBlock == nullptr) {
        // A null allocator counts as none here, so a block with its own memory needs
        // kCFAllocatorDefault passed explicitly.
        if (blockAllocator == nullptr || !blockAllocator->allocates) {
            return kCMBlockBufferBadPointerParameterErr;
        }
        // Only the data range is allocated: blockLength 100, offset 20 and dataLength 50 give a
        // block of 50 bytes whose first byte is the first data byte.
        auto* block = new (std::nothrow) BlockBufferInstance(dataLength);
        if (block == nullptr) {
            return kCMBlockBufferBlockAllocationFailedErr;
        }
        *blockBuffer = block;
        return noErr;
    }
    // A block of the caller's is referenced whatever the allocator: this stand-in never frees it.
    *blockBuffer = new BlockBufferInstance(static_cast<uint8_t*>(memoryBlock) + offsetToData, dataLength);
    return noErr;
}

OSStatus CMBlockBufferCreateContiguous(CFAllocatorRef /*structureAllocator*/, CMBlockBufferRef sourceBuffer,
                                       CFAllocatorRef /*blockAllocator*/, const void* /*customBlockSource*/,
                                       size_t offsetToData, size_t dataLength, CMBlockBufferFlags flags,
                                       CMBlockBufferRef* blockBuffer) {
    if (const OSStatus fault = Fault("CMBlockBufferCreateContiguous")) {
        return fault;
    }
    if (sourceBuffer == nullptr || blockBuffer == nullptr) {
        return kCMBlockBufferBadPointerParameterErr;
    }
    const size_t sourceLength = sourceBuffer->GetLength();
    // An offset equal to the length is refused too, since no byte would be left to take; an empty
    // source gets a status of its own.
    if (offsetToData >= sourceLength) {
        return sourceLength == 0 ? kCMBlockBufferEmptyBBufErr : kCMBlockBufferBadOffsetParameterErr;
    }
    // At least one byte is left here, so length is never 0: a source of 100 with offset 40 and
    // dataLength 0 gives 60.
    const size_t length = dataLength == 0 ? sourceLength - offsetToData : dataLength;
    if (length > sourceLength - offsetToData) {
        return kCMBlockBufferBadLengthParameterErr;
    }
    // A request for the whole source without the copy flag shares the source under one more
    // reference. The caller releases the result just as it would a copy, but a shared block shows
    // later writes to the source, and if the source only references the caller's memory, that
    // memory must outlive the result.
    if ((flags & kCMBlockBufferAlwaysCopyDataFlag) == 0 && offsetToData == 0 && length == sourceLength) {
        sourceBuffer->Retain();
        *blockBuffer = sourceBuffer;
        return noErr;
    }
    auto* copy = new (std::nothrow) BlockBufferInstance(length);
    if (copy == nullptr) {
        return kCMBlockBufferBlockAllocationFailedErr;
    }
    std::memcpy(copy->GetData(), sourceBuffer->GetData() + offsetToData, length);
    *blockBuffer = copy;
    return noErr;
}

size_t CMBlockBufferGetDataLength(CMBlockBufferRef blockBuffer) {
    return blockBuffer != nullptr ? blockBuffer->GetLength() : 0;
}

OSStatus CMBlockBufferCopyDataBytes(CMBlockBufferRef blockBuffer, size_t offsetToData, size_t dataLength,
                                    void* destination) {
    if (const OSStatus fault = Fault("CMBlockBufferCopyDataBytes")) {
        return fault;
    }
    if (blockBuffer == nullptr || (destination == nullptr && dataLength != 0)) {
        return kCMBlockBufferBadPointerParameterErr;
    }
    // An offset equal to the length passes when dataLength is 0, and nothing is copied.
    if (offsetToData > blockBuffer->GetLength() || dataLength > blockBuffer->GetLength() - offsetToData) {
        return kCMBlockBufferBadOffsetParameterErr;
    }
    // destination may be null for zero bytes, and memcpy must not get a null pointer even then.
    if (dataLength != 0) {
        std::memcpy(destination, blockBuffer->GetData() + offsetToData, dataLength);
    }
    return noErr;
}

OSStatus CMAudioSampleBufferCreateReadyWithPacketDescriptions(CFAllocatorRef /*allocator*/, CMBlockBufferRef dataBuffer,
                                                              CMFormatDescriptionRef formatDescription,
                                                              CMItemCount samples, CMTime presentationTimeStamp,
                                                              const AudioStreamPacketDescription* packetDescriptions,
                                                              CMSampleBufferRef* sampleBuffer) {
    if (const OSStatus fault = Fault("CMAudioSampleBufferCreateReadyWithPacketDescriptions")) {
        return fault;
    }
    if (dataBuffer == nullptr || formatDescription == nullptr || sampleBuffer == nullptr || samples <= 0) {
        return kCMSampleBufferError_RequiredParameterMissing;
    }
    const AudioStreamBasicDescription* description =
        CMAudioFormatDescriptionGetStreamBasicDescription(formatDescription);
    // Packets of linear PCM all have the same size, so packet descriptions are refused, not
    // ignored.
    if (description == nullptr || description->mFormatID != kAudioFormatLinearPCM || packetDescriptions != nullptr) {
        return kCMSampleBufferError_InvalidMediaFormat;
    }
    // Non-interleaved samples lie one channel after the other in the block.
    const uint64_t planes =
        (description->mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0 ? description->mChannelsPerFrame : 1;
    // mBytesPerPacket is taken as one frame of one plane: 16-bit stereo is 4 bytes times 1 plane
    // interleaved, or 2 bytes times 2 planes non-interleaved, 4 per frame either way. The 64-bit
    // factor keeps the product from overflowing.
    const uint64_t bytesPerFrame = uint64_t{description->mBytesPerPacket} * planes;
    // The zero tests must precede the divisions by bytesPerFrame, and !(rate > 0) refuses NaN as
    // well. Quotient and remainder together demand an exact fit: 480 frames of 4 bytes need 1920
    // bytes, while 1922 still divides to 480 but leaves 2.
    if (description->mChannelsPerFrame == 0 || bytesPerFrame == 0 || !(description->mSampleRate > 0) ||
        dataBuffer->GetLength() / bytesPerFrame != static_cast<uint64_t>(samples) ||
        dataBuffer->GetLength() % bytesPerFrame != 0) {
        return kCMSampleBufferError_InvalidMediaFormat;
    }
    // A whole rate that fits int32_t becomes the timescale, so 480 samples at 48000 last exactly
    // 480/48000 s, or 10 ms. At a fractional or larger rate the buffer is still made, with an
    // invalid duration.
    const double rate = description->mSampleRate;
    const CMTime duration = rate == std::floor(rate) && rate <= std::numeric_limits<int32_t>::max()
                                ? CMTimeMake(samples, static_cast<int32_t>(rate))
                                : kCMTimeInvalid;
    *sampleBuffer = new SampleBufferInstance(dataBuffer, formatDescription, samples, presentationTimeStamp, duration);
    return noErr;
}

OSStatus CMSampleBufferCreateReady(CFAllocatorRef /*allocator*/, CMBlockBufferRef dataBuffer,
                                   CMFormatDescriptionRef formatDescription, CMItemCount samples,
                                   CMItemCount timingEntries, const CMSampleTimingInfo* timing,
                                   CMItemCount /*sizeEntries*/, const size_t* /*sizes*/,
                                   CMSampleBufferRef* sampleBuffer) {
    // Zero samples pass here, unlike in the PCM call above.
    if (sampleBuffer == nullptr || samples < 0 || (timingEntries > 0 && timing == nullptr)) {
        return kCMSampleBufferError_RequiredParameterMissing;
    }
    const CMSampleTimingInfo none{kCMTimeInvalid, kCMTimeInvalid, kCMTimeInvalid};
    // The first timing entry serves the whole buffer; later entries and the decode time are
    // dropped. Without entries, both the presentation time and the duration are invalid.
    const CMSampleTimingInfo& first = timingEntries > 0 ? timing[0] : none;
    *sampleBuffer =
        new SampleBufferInstance(dataBuffer, formatDescription, samples, first.presentationTimeStamp, first.duration);
    return noErr;
}

// Returned without a retain, and null if the buffer was made without a block. Call CFRetain to
// keep the block beyond the life of the sample buffer; the same goes for the format below.
CMBlockBufferRef CMSampleBufferGetDataBuffer(CMSampleBufferRef sampleBuffer) {
    return sampleBuffer->GetDataBuffer();
}

CMFormatDescriptionRef CMSampleBufferGetFormatDescription(CMSampleBufferRef sampleBuffer) {
    return sampleBuffer->GetFormatDescription();
}

CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBufferRef sampleBuffer) {
    return sampleBuffer->GetPresentationTime();
}

CMTime CMSampleBufferGetDuration(CMSampleBufferRef sampleBuffer) {
    return sampleBuffer->GetDuration();
}

// The count given at creation; CMSampleBufferCreateReady never compares it with the bytes of the
// block.
CMItemCount CMSampleBufferGetNumSamples(CMSampleBufferRef sampleBuffer) {
    return sampleBuffer->GetSamples();
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
