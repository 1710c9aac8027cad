#pragma once

#include "Platform/AudioToolbox/CoreMediaTypes.h"

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// The platform's calls on sample buffers, block buffers, format descriptions and times over the Linux
// stand-ins. The calls that return a status fail with a status injected in the audio hardware for
// their name ("CMBlockBufferCreateContiguous").
void CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
int64_t CFGetRetainCount(CFTypeRef object);

CMTime CMTimeMake(int64_t value, int32_t timescale);
// -1, 0 or 1; an invalid time is below every valid one and equal to another invalid one.
int32_t CMTimeCompare(const CMTime& first, const CMTime& second);
// NaN for an invalid time.
double CMTimeGetSeconds(const CMTime& time);

OSStatus CMAudioFormatDescriptionCreate(CFAllocatorRef allocator, const AudioStreamBasicDescription* description,
                                        size_t layoutSize, const void* layout, size_t magicCookieSize,
                                        const void* magicCookie, const void* extensions,
                                        CMAudioFormatDescriptionRef* formatDescription);
OSStatus CMFormatDescriptionCreate(CFAllocatorRef allocator, uint32_t mediaType, uint32_t mediaSubType,
                                   const void* extensions, CMFormatDescriptionRef* formatDescription);
uint32_t CMFormatDescriptionGetMediaType(CMFormatDescriptionRef formatDescription);
// Null unless the description is of audio.
const AudioStreamBasicDescription* CMAudioFormatDescriptionGetStreamBasicDescription(
    CMAudioFormatDescriptionRef formatDescription);

// A block over memoryBlock (not freed when blockAllocator is kCFAllocatorNull), or over memory of its own
// when memoryBlock is null and blockAllocator allocates.
OSStatus CMBlockBufferCreateWithMemoryBlock(CFAllocatorRef structureAllocator, void* memoryBlock, size_t blockLength,
                                            CFAllocatorRef blockAllocator, const void* customBlockSource,
                                            size_t offsetToData, size_t dataLength, CMBlockBufferFlags flags,
                                            CMBlockBufferRef* blockBuffer);
// dataLength 0 takes the source from offsetToData to its end.
OSStatus CMBlockBufferCreateContiguous(CFAllocatorRef structureAllocator, CMBlockBufferRef sourceBuffer,
                                       CFAllocatorRef blockAllocator, const void* customBlockSource,
                                       size_t offsetToData, size_t dataLength, CMBlockBufferFlags flags,
                                       CMBlockBufferRef* blockBuffer);
size_t CMBlockBufferGetDataLength(CMBlockBufferRef blockBuffer);
OSStatus CMBlockBufferCopyDataBytes(CMBlockBufferRef blockBuffer, size_t offsetToData, size_t dataLength,
                                    void* destination);

// Constant-size linear PCM only: the block must hold exactly `samples` frames of the description;
// the duration is the samples at the description's rate.
OSStatus CMAudioSampleBufferCreateReadyWithPacketDescriptions(CFAllocatorRef allocator, CMBlockBufferRef dataBuffer,
                                                              CMFormatDescriptionRef formatDescription,
                                                              CMItemCount samples, CMTime presentationTimeStamp,
                                                              const AudioStreamPacketDescription* packetDescriptions,
                                                              CMSampleBufferRef* sampleBuffer);
// Any block and format (either may be null), without checking the one against the other.
OSStatus CMSampleBufferCreateReady(CFAllocatorRef allocator, CMBlockBufferRef dataBuffer,
                                   CMFormatDescriptionRef formatDescription, CMItemCount samples,
                                   CMItemCount timingEntries, const CMSampleTimingInfo* timing, CMItemCount sizeEntries,
                                   const size_t* sizes, CMSampleBufferRef* sampleBuffer);
CMBlockBufferRef CMSampleBufferGetDataBuffer(CMSampleBufferRef sampleBuffer);
CMFormatDescriptionRef CMSampleBufferGetFormatDescription(CMSampleBufferRef sampleBuffer);
CMTime CMSampleBufferGetPresentationTimeStamp(CMSampleBufferRef sampleBuffer);
CMTime CMSampleBufferGetDuration(CMSampleBufferRef sampleBuffer);
CMItemCount CMSampleBufferGetNumSamples(CMSampleBufferRef sampleBuffer);

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
