/*
 * Checks the conversion of audio payloads into CMSampleBuffers and back, down to the bytes and
 * metadata. The fixture makes payloads and sample buffers from generated byte patterns, passes
 * them through one pair of converters and inspects the results with CoreMedia calls and a count of
 * live platform objects. Sample buffers that cannot be represented are refused with false and a
 * warning, while unusable payloads and failed platform calls throw. Error paths are reached
 * through faults injected into the process-wide AudioHardware instance, which is why it is reset
 * around a test. Sample buffers obtained from a conversion or a helper belong to the test, which
 * releases them.
 */
#include "Platform/AudioToolbox/AudioHardware.h"
#include "Platform/AudioToolbox/BlockBufferInstance.h"
#include "Platform/AudioToolbox/CoreMediaServices.h"
#include "Platform/AudioToolbox/SampleBufferInstance.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Media/Audio/Apple/AppleAudioPayloadToNativeFrameConverterStrategy.h"
#include "Media/Audio/Apple/AppleNativeFrameToAudioPayloadConverterStrategy.h"
#include "Media/NativeFrameHolder.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {
namespace test {
namespace {

using namespace platform::audiotoolbox;
using pipeline::MediaProtocol;
using pipeline::Payload;
using pipeline::audio::AudioChannels;
using ::testing::HasSubstr;

// Multiplying by 31, which is odd, gives 256 distinct values in a row, and the index >> 8 term
// shifts the next 256 by one, so data displaced by a whole block is noticed too. With seed 5,
// index 0 gives 5, index 1 gives 36 and index 256 gives 6, because the cast keeps the low eight
// bits.
std::vector<uint8_t> PatternBytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t index = 0; index < size; ++index) {
        bytes[index] = static_cast<uint8_t>(seed + index * 31 + (index >> 8));
    }
    return bytes;
}

// Reads index by index rather than through one pointer, so a buffer joined from fragments is
// compared in its logical order.
std::vector<uint8_t> BytesOf(const memory::IBuffer& buffer) {
    std::vector<uint8_t> bytes(buffer.GetSize());
    for (size_t index = 0; index < bytes.size(); ++index) {
        bytes[index] = buffer.GetUInt8(index);
    }
    return bytes;
}

std::vector<uint8_t> BytesOf(CMBlockBufferRef block) {
    return std::vector<uint8_t>(block->GetData(), block->GetData() + block->GetLength());
}

// Owns one converter for each direction; the tests use the same pair throughout, including from
// several threads at once.
class AppleAudioSampleBufferConversionTest : public ::testing::Test {
protected:
    // Member initializers run before this body, so liveObjectsBefore_ is read before the reset,
    // and the destructor compares against that earlier count.
    AppleAudioSampleBufferConversionTest() { AudioHardware::Instance().Reset(); }
    // The body runs while the converters still exist, so a platform object kept inside one of them
    // would count as a leak as well. A test must have released its own sample buffers by then.
    ~AppleAudioSampleBufferConversionTest() override {
        AudioHardware::Instance().Reset();
        EXPECT_EQ(CoreFoundationObject::GetLiveObjectCount(), liveObjectsBefore_) << "platform objects leaked";
    }

    // An empty vector may return a null data(), which memcpy must not be given even for zero
    // bytes, hence the guard. The empty buffer itself is needed by the "no data bytes" case.
    std::shared_ptr<const memory::IBuffer> Contiguous(const std::vector<uint8_t>& bytes) const {
        auto buffer = buffers_->CreateBuffer(bytes.size(), buffers_->CalculateBufferCapacity(bytes.size()));
        if (!bytes.empty()) {
            std::memcpy(buffer->GetDirectPointer()->GetPointer(), bytes.data(), bytes.size());
        }
        return buffer;
    }

    // The bytes in three buffers joined without copying.
    std::shared_ptr<const memory::IBuffer> Fragmented(const std::vector<uint8_t>& bytes) const {
        // Both values are offsets, not lengths: the parts are [0, size/3), [size/3, size/2) and
        // [size/2, size). 1920 bytes split into 640, 320 and 960. The two bytes of a single mono
        // sample split into 0, 1 and 1, which gives an empty part and cuts the sample in half.
        const size_t first = bytes.size() / 3;
        const size_t second = bytes.size() / 2;
        return buffers_->CreateBuffer(std::vector<std::shared_ptr<const memory::IBuffer>>{
            Contiguous({bytes.begin(), bytes.begin() + first}),
            Contiguous({bytes.begin() + first, bytes.begin() + second}),
            Contiguous({bytes.begin() + second, bytes.end()})});
    }

    // Fills fields that are not expected to survive a round trip with distinctive values, such as
    // identifier 3, duration 123 and the kCapture representation. The round-trip test expects
    // different values in the payload read back.
    static std::shared_ptr<const Payload> MakePayload(std::shared_ptr<const memory::IBuffer> data,
                                                      MediaProtocol protocol, const pipeline::PayloadInfo& info,
                                                      int64_t timeStamp) {
        return std::make_shared<const Payload>(std::move(data), std::optional<memory::Buffer2>(),
                                               pipeline::MediaType::kAudio, protocol, 77, Payload::TimeStamp(5),
                                               Payload::TimeStamp(6), Payload::TimeStamp(timeStamp),
                                               pipeline::TimeStampRepresentation::kCapture, Payload::Duration(123), 99,
                                               pipeline::MediaMarker::kNone, pipeline::ExtendedMediaMarker::kNone,
                                               pipeline::PayloadIdentifier(3), false, pipeline::PayloadInfo(info), 0);
    }

    // The channel count is cast to the enum without a check, so tests can describe payloads with 0
    // or 9 channels. Nothing ties the sample count to the size of the data either: the caller
    // keeps them consistent, or breaks them on purpose.
    static std::shared_ptr<const Payload> MakeAudioPayload(std::shared_ptr<const memory::IBuffer> data,
                                                           MediaProtocol protocol, uint32_t channels,
                                                           uint64_t sampleRate, uint64_t samples,
                                                           int64_t timeStamp = 1000000) {
        pipeline::audio::AudioPayloadInfo info;
        info.channels = static_cast<AudioChannels>(channels);
        info.sampleRate = sampleRate;
        info.samples = samples;
        return MakePayload(std::move(data), protocol, pipeline::PayloadInfo(info), timeStamp);
    }

    // Interleaved layout: a frame holds one 16-bit sample per channel and a packet holds one
    // frame, so stereo gives 4 bytes for both. A test that changes the bit depth or layout
    // afterwards adjusts the byte counts itself, as floatStereo does with 8.
    static AudioStreamBasicDescription Pcm16(uint32_t channels, double rate) {
        AudioStreamBasicDescription description;
        description.mSampleRate = rate;
        description.mFormatID = kAudioFormatLinearPCM;
        description.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
        description.mBitsPerChannel = 16;
        description.mFramesPerPacket = 1;
        description.mChannelsPerFrame = channels;
        description.mBytesPerFrame = 2 * channels;
        description.mBytesPerPacket = 2 * channels;
        return description;
    }

    // A sample buffer made as other producers of the platform make them: any format, any timing.
    static CMSampleBufferRef MakeSampleBuffer(const std::vector<uint8_t>& bytes,
                                              const AudioStreamBasicDescription* description, const CMTime& time,
                                              const CMTime& duration, bool withData = true) {
        // The result carries one reference, which the caller gives back with CFRelease. With
        // withData false the block stays null, and with a null description the format does, which
        // yields the incomplete buffers of the refusal test.
        CMBlockBufferRef block = nullptr;
        if (withData) {
            EXPECT_EQ(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, nullptr, bytes.size(),
                                                         kCFAllocatorDefault, nullptr, 0, bytes.size(), 0, &block),
                      noErr);
            std::memcpy(block->GetData(), bytes.data(), bytes.size());
        }
        CMFormatDescriptionRef format = nullptr;
        if (description != nullptr) {
            EXPECT_EQ(CMAudioFormatDescriptionCreate(kCFAllocatorDefault, description, 0, nullptr, 0, nullptr, nullptr,
                                                     &format),
                      noErr);
        }
        // CMSampleTimingInfo lists the duration before the presentation time, the reverse of the
        // parameter order here.
        const CMSampleTimingInfo timing{duration, time, kCMTimeInvalid};
        CMSampleBufferRef sampleBuffer = nullptr;
        // The whole block is declared as one sample with one timing entry and no size table. The
        // count stored in the buffer is therefore no measure of its audio frames, and the
        // converter has to get them from the bytes: 1920 bytes at 4 bytes per frame are expected
        // as 480 samples.
        EXPECT_EQ(
            CMSampleBufferCreateReady(kCFAllocatorDefault, block, format, 1, 1, &timing, 0, nullptr, &sampleBuffer),
            noErr);
        // The sample buffer retains the block and the format, so the references from their
        // creation are dropped here; keeping them would show up in the live object count.
        if (block != nullptr) {
            CFRelease(block);
        }
        if (format != nullptr) {
            CFRelease(format);
        }
        return sampleBuffer;
    }

    // Declared first so that it is read before the converters are constructed; further down it
    // would already include platform objects they create and keep.
    const int64_t liveObjectsBefore_ = CoreFoundationObject::GetLiveObjectCount();
    const std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(42000000);
    AppleAudioPayloadToNativeFrameConverterStrategy toSampleBuffer_{buffers_};
    const AppleNativeFrameToAudioPayloadConverterStrategy toPayload_{buffers_, nullptr, clock_};
};

// Checks the sample buffer before converting it back. A mistake made alike in both directions
// would cancel out in the final bytes, but not in the checks on the stream description.
TEST_F(AppleAudioSampleBufferConversionTest, PcmPayloadsRoundTripByteForByte) {
    struct Case {
        MediaProtocol protocol;
        uint32_t channels;
        uint64_t sampleRate;
        uint64_t samples;
        int64_t timeStamp;
        bool fragmented;
        uint32_t flags;
        uint32_t bits;
    };
    constexpr uint32_t kInteger = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
    constexpr uint32_t kFloat = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    // The rows vary the buffer layout, the channel count from 1 to 9, and the timestamp, which may
    // be zero, negative or beyond 32 bits. The row with 4096 float samples has 32768 bytes and is
    // first cut at 10922, so a fragment ends in the middle of a four-byte sample.
    const std::vector<Case> cases = {
        {MediaProtocol::kPcm, 2, 48000, 480, 1000000, false, kInteger, 16},
        {MediaProtocol::kPcm, 2, 48000, 480, 1000000, true, kInteger, 16},
        {MediaProtocol::kPcm, 1, 8000, 160, 123457, false, kInteger, 16},
        {MediaProtocol::kPcm, 1, 16000, 1, 0, true, kInteger, 16},
        {MediaProtocol::kPcm, 6, 44100, 1024, -20001, false, kInteger, 16},
        {MediaProtocol::kPcm, 9, 32000, 320, 999999999999, true, kInteger, 16},
        {MediaProtocol::kPcmFloat, 1, 44100, 441, 7, false, kFloat, 32},
        {MediaProtocol::kPcmFloat, 2, 48000, 4096, 86400000000, true, kFloat, 32},
        {MediaProtocol::kPcmFloat, 8, 96000, 960, 33333, false, kFloat, 32},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::Message()
                     << testCase.protocol << " " << testCase.channels << " ch " << testCase.sampleRate << " Hz "
                     << testCase.samples << " samples" << (testCase.fragmented ? " fragmented" : ""));
        const size_t sampleSize = testCase.bits / 8;
        // A sample counts one value for each channel, so 480 stereo samples of 16 bits take 480 *
        // 2 * 2 = 1920 bytes.
        const auto bytes =
            PatternBytes(testCase.samples * testCase.channels * sampleSize, static_cast<uint8_t>(testCase.channels));
        const auto data = testCase.fragmented ? Fragmented(bytes) : Contiguous(bytes);
        const auto payload = MakeAudioPayload(data, testCase.protocol, testCase.channels, testCase.sampleRate,
                                              testCase.samples, testCase.timeStamp);

        CMSampleBufferRef sampleBuffer = nullptr;
        ASSERT_TRUE(toSampleBuffer_.TryConvertToCmSampleBuffer(payload, &sampleBuffer));
        ASSERT_NE(sampleBuffer, nullptr);
        EXPECT_EQ(CFGetRetainCount(sampleBuffer), 1);
        const AudioStreamBasicDescription* description =
            CMAudioFormatDescriptionGetStreamBasicDescription(CMSampleBufferGetFormatDescription(sampleBuffer));
        ASSERT_NE(description, nullptr);
        EXPECT_EQ(description->mFormatID, kAudioFormatLinearPCM);
        EXPECT_EQ(description->mFormatFlags, testCase.flags);
        EXPECT_EQ(description->mBitsPerChannel, testCase.bits);
        EXPECT_EQ(description->mChannelsPerFrame, testCase.channels);
        EXPECT_EQ(description->mBytesPerFrame, testCase.channels * sampleSize);
        EXPECT_EQ(description->mSampleRate, static_cast<double>(testCase.sampleRate));
        EXPECT_EQ(CMSampleBufferGetNumSamples(sampleBuffer), static_cast<CMItemCount>(testCase.samples));
        const CMTime time = CMSampleBufferGetPresentationTimeStamp(sampleBuffer);
        // Payload times are in microseconds, and a timescale of 1000000 lets the count pass
        // unchanged, the negative one included. A coarser timescale would lose digits of values
        // such as 123457.
        EXPECT_EQ(time.value, testCase.timeStamp);
        EXPECT_EQ(time.timescale, 1000000);
        // The sample buffer owns a copy: it neither points into the payload nor changes with it.
        const CMBlockBufferRef block = CMSampleBufferGetDataBuffer(sampleBuffer);
        EXPECT_TRUE(block->OwnsMemory());
        EXPECT_EQ(BytesOf(block), bytes);

        std::shared_ptr<const Payload> back;
        ASSERT_TRUE(toPayload_.TryConvertCmSampleBufferToPayload(sampleBuffer, &back));
        EXPECT_EQ(CFGetRetainCount(sampleBuffer), 1) << "the sample buffer is only borrowed";
        // Released before the bytes are compared, so a payload that still pointed into the sample
        // buffer would be reading memory it does not own.
        CFRelease(sampleBuffer);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(BytesOf(*back->GetMediaData()), bytes);
        EXPECT_FALSE(back->HasMediaDataAsBuffer2());
        EXPECT_EQ(back->GetMediaType(), pipeline::MediaType::kAudio);
        EXPECT_EQ(back->GetMediaProtocol(), testCase.protocol);
        const auto& info = back->GetPayloadInfo().GetAudioInfo();
        EXPECT_EQ(info.channels, static_cast<AudioChannels>(testCase.channels));
        EXPECT_EQ(info.sampleRate, testCase.sampleRate);
        EXPECT_EQ(info.samples, testCase.samples);
        EXPECT_EQ(back->GetTimeStamp().count(), testCase.timeStamp);
        // Integer division drops the fraction: 1024 samples at 44100 Hz last about 23219.95
        // microseconds and are expected as 23219. The 123 of the source payload plays no part.
        EXPECT_EQ(back->GetDuration().count(), static_cast<int64_t>(testCase.samples * 1000000 / testCase.sampleRate));
        EXPECT_EQ(back->GetLocalTimeStamp().count(), 42000000);
        EXPECT_EQ(back->GetSegmentStartTimeStamp(), back->GetLocalTimeStamp());
        EXPECT_EQ(back->GetSequenceNumber(), 0u);
        EXPECT_EQ(back->GetRtpTimeStamp(), 0u);
        EXPECT_EQ(back->GetTimeStampRepresentation(), pipeline::TimeStampRepresentation::kArbitrary);
        EXPECT_EQ(back->GetPayloadIdentifier(), pipeline::PayloadIdentifier(0));
    }
}

// In a non-interleaved layout Core Audio counts the bytes per frame for one channel, so 16-bit
// stereo gives 2 and not 4. The sample count stays 100, since it counts frames and not the 200
// values of both channels.
TEST_F(AppleAudioSampleBufferConversionTest, NonInterleavedPayloadsAreDescribedPerChannel) {
    for (const auto protocol : {MediaProtocol::kPcmD, MediaProtocol::kPcmFloatD}) {
        SCOPED_TRACE(::testing::Message() << protocol);
        const size_t sampleSize = protocol == MediaProtocol::kPcmD ? 2 : 4;
        const auto bytes = PatternBytes(2 * 100 * sampleSize, 5);
        CMSampleBufferRef sampleBuffer = nullptr;
        ASSERT_TRUE(toSampleBuffer_.TryConvertToCmSampleBuffer(
            MakeAudioPayload(Contiguous(bytes), protocol, 2, 48000, 100), &sampleBuffer));
        const AudioStreamBasicDescription* description =
            CMAudioFormatDescriptionGetStreamBasicDescription(CMSampleBufferGetFormatDescription(sampleBuffer));
        EXPECT_NE(description->mFormatFlags & kAudioFormatFlagIsNonInterleaved, 0u);
        EXPECT_EQ(description->mBytesPerFrame, sampleSize);
        EXPECT_EQ(CMSampleBufferGetNumSamples(sampleBuffer), 100);
        EXPECT_EQ(BytesOf(CMSampleBufferGetDataBuffer(sampleBuffer)), bytes);
        // Read back, the bytes would pass for interleaved ones: refused instead.
        const tavrin::test::ExpectedDebugAssertions expected;
        std::shared_ptr<const Payload> back;
        EXPECT_FALSE(toPayload_.TryConvertCmSampleBufferToPayload(sampleBuffer, &back));
        EXPECT_EQ(back, nullptr);
        CFRelease(sampleBuffer);
    }
}

// Follows the reference count through a conversion: 1 inside the handler, 2 after its CFRetain,
// and 1 again once the converter has released its own. Without that retain the pointer would
// dangle as soon as TryConvertToNativeFrame returned.
TEST_F(AppleAudioSampleBufferConversionTest, TheHandlerBorrowsTheSampleBufferWhichIsReleasedOnceAfterwards) {
    const auto bytes = PatternBytes(2 * 2 * 480, 1);
    const auto payload = MakeAudioPayload(Contiguous(bytes), MediaProtocol::kPcm, 2, 48000, 480);

    // Released after the handler, also when it throws or is empty; a reference taken keeps the buffer.
    CMSampleBufferRef kept = nullptr;
    int calls = 0;
    ASSERT_TRUE(toSampleBuffer_.TryConvertToNativeFrame(
        payload, MediaProtocol::kPcmFloat, [&](const NativeFrameHolder& holder) {
            ++calls;
            EXPECT_TRUE(holder.IsEngaged());
            kept = reinterpret_cast<CMSampleBufferRef>(holder.GetFrame());
            EXPECT_EQ(CFGetRetainCount(kept), 1);
            CFRetain(kept);
        }));
    EXPECT_EQ(calls, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(CFGetRetainCount(kept), 1) << "the converter's reference was released";
    // The desired format is ignored: the payload's own format is delivered.
    EXPECT_EQ(
        CMAudioFormatDescriptionGetStreamBasicDescription(CMSampleBufferGetFormatDescription(kept))->mBitsPerChannel,
        16u);
    EXPECT_EQ(BytesOf(CMSampleBufferGetDataBuffer(kept)), bytes);

    // Back through the frame interface: the handler gets the payload, the frame stays borrowed.
    std::shared_ptr<const Payload> back;
    // The holder carries the pointer without taking over the test's reference, as the unchanged
    // count after the conversion shows, so kept is still released by hand.
    const NativeFrameHolder borrowed(reinterpret_cast<NativeFrame*>(kept), nullptr);
    EXPECT_TRUE(toPayload_.TryConvertToPayload(borrowed, [&](const std::shared_ptr<const Payload>& payload) {
        // back is null on the first call and set by it, so a second call would fail here.
        EXPECT_EQ(back, nullptr) << "called once";
        back = payload;
    }));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(BytesOf(*back->GetMediaData()), bytes);
    EXPECT_EQ(CFGetRetainCount(kept), 1);
    CFRelease(kept);

    const int64_t live = CoreFoundationObject::GetLiveObjectCount();
    // The handler's own exception has to reach the caller unchanged, with the sample buffer
    // released while the stack unwinds.
    EXPECT_THROW(toSampleBuffer_.TryConvertToNativeFrame(
                     payload, [](const NativeFrameHolder&) { throw std::runtime_error("listener failed"); }),
                 std::runtime_error);
    EXPECT_EQ(CoreFoundationObject::GetLiveObjectCount(), live);
    // Invoking an empty std::function throws std::bad_function_call, and that exception is
    // expected here rather than a return value of false.
    EXPECT_THROW(
        toSampleBuffer_.TryConvertToNativeFrame(payload, IPayloadToNativeFrameConverterStrategy::NativeFrameHandler()),
        std::bad_function_call);
    EXPECT_EQ(CoreFoundationObject::GetLiveObjectCount(), live);
}

// The conversion builds on earlier objects step by step: a block wrapping the payload's bytes
// comes before its contiguous copy, and that copy and the format description come before the
// sample buffer. A failure at a late step therefore has several objects to release, which the live
// object count checks for each case.
TEST_F(AppleAudioSampleBufferConversionTest, PayloadsThatCannotBeDescribedOrCopiedThrowAndLeakNothing) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<const Payload>()> payload;
        const char* faultyCall;  // injected to fail, or null
        const char* message;
    };
    // 64 bytes in 2 channels hold exactly 16 samples of 4 bytes. 17 samples would need 68 bytes,
    // which makes the mismatch case.
    const auto pcm = [this](size_t bytes, uint32_t channels, uint64_t samples) {
        return MakeAudioPayload(Contiguous(PatternBytes(bytes, 0)), MediaProtocol::kPcm, channels, 48000, samples);
    };
    // The messages quote the failing call with the argument names used in the converter, so
    // renaming a variable there changes the expected text. Where an injected case names OSStatus
    // -50, that is the kAudio_ParamError passed to InjectFault.
    const std::vector<Case> cases = {
        {"video payload info",
         [this] {
             return MakePayload(Contiguous(PatternBytes(64, 0)), MediaProtocol::kPcm,
                                pipeline::PayloadInfo(pipeline::video::VideoPayloadInfo()), 0);
         },
         nullptr, ""},
        {"compressed protocol",
         [this] { return MakeAudioPayload(Contiguous(PatternBytes(64, 0)), MediaProtocol::kOpus, 2, 48000, 960); },
         nullptr, "is not recognized"},
        {"undefined protocol: all-zero description",
         [this] { return MakeAudioPayload(Contiguous(PatternBytes(64, 0)), MediaProtocol::kUndefined, 2, 48000, 16); },
         nullptr,
         "Unable to execute [CMAudioFormatDescriptionCreate( kCFAllocatorDefault, &audioStreamBasicDescription"},
        {"no data bytes", [&] { return pcm(0, 2, 0); }, nullptr,
         "Unable to execute [CMBlockBufferCreateWithMemoryBlock( kCFAllocatorDefault, directPointer->GetPointer(), "
         "directPointer->length, kCFAllocatorNull, nullptr, 0, directPointer->length, 0, "
         "&blockBufferToOriginalData)]. Error: The operation couldn\u2019t be completed. (OSStatus error -12704.)"},
        {"no channels", [&] { return pcm(64, 0, 16); }, nullptr,
         "Unable to execute [CMAudioSampleBufferCreateReadyWithPacketDescriptions("},
        {"sample count not matching the bytes", [&] { return pcm(64, 2, 17); }, nullptr,
         "Unable to execute [CMAudioSampleBufferCreateReadyWithPacketDescriptions("},
        {"format description fault", [&] { return pcm(64, 2, 16); }, "CMAudioFormatDescriptionCreate",
         "Unable to execute [CMAudioFormatDescriptionCreate( kCFAllocatorDefault, &audioStreamBasicDescription, 0, "
         "nullptr, 0, nullptr, nullptr, &audioFormatDescription)]. Error: The operation couldn\u2019t be completed. "
         "(OSStatus error -50.)"},
        {"memory block fault", [&] { return pcm(64, 2, 16); }, "CMBlockBufferCreateWithMemoryBlock",
         "(OSStatus error -50.)"},
        {"contiguous copy fault", [&] { return pcm(64, 2, 16); }, "CMBlockBufferCreateContiguous",
         "Unable to execute [CMBlockBufferCreateContiguous( kCFAllocatorDefault, blockBufferToOriginalData, "
         "kCFAllocatorDefault, nullptr, 0, 0, kCMBlockBufferAlwaysCopyDataFlag, &blockBufferCopied)]. Error: "},
        {"sample buffer fault", [&] { return pcm(64, 2, 16); }, "CMAudioSampleBufferCreateReadyWithPacketDescriptions",
         "Unable to execute [CMAudioSampleBufferCreateReadyWithPacketDescriptions( kCFAllocatorDefault, "
         "blockBufferCopied, audioFormatDescription, audioInfo.GetSamples(), presentationTimestamp, nullptr, "
         "outSampleBuffer)]. Error: The operation couldn\u2019t be completed. (OSStatus error -50.)"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto payload = testCase.payload();
        if (testCase.faultyCall != nullptr) {
            // The fault is armed for two calls because the payload is converted twice below, first
            // into an out parameter and then for a handler. Armed once, the second conversion
            // would succeed and its EXPECT_THROW would fail.
            AudioHardware::Instance().InjectFault(testCase.faultyCall, kAudio_ParamError, 2);
        }
        CMSampleBufferRef sampleBuffer = nullptr;
        try {
            toSampleBuffer_.TryConvertToCmSampleBuffer(payload, &sampleBuffer);
            ADD_FAILURE() << "converted";
        } catch (const system::TavrinException& error) {
            EXPECT_THAT(error.what(), HasSubstr(testCase.message));
        }
        // The out parameter stays null when the conversion throws, so a caller has nothing to
        // release.
        EXPECT_EQ(sampleBuffer, nullptr);
        int calls = 0;
        EXPECT_THROW(toSampleBuffer_.TryConvertToNativeFrame(payload, [&](const NativeFrameHolder&) { ++calls; }),
                     system::TavrinException);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(CoreFoundationObject::GetLiveObjectCount(), liveObjectsBefore_);
    }
}

// Sends each buffer through both entry points of the payload converter. A refusal returns false,
// leaves the out parameter as it was and does not call the handler.
TEST_F(AppleAudioSampleBufferConversionTest, UnsupportedSampleBuffersAreRefusedWithTheirWarning) {
    struct Case {
        const char* name;
        AudioStreamBasicDescription description;
        bool withData;
        bool withFormat;
        // When set, the test builds the buffer itself, and description, withData and withFormat
        // have no effect.
        bool videoFormat;
        const char* warning;
    };
    auto nonPacked = Pcm16(2, 48000);
    nonPacked.mFormatFlags = kAudioFormatFlagIsSignedInteger;
    auto eightBit = Pcm16(2, 48000);
    eightBit.mBitsPerChannel = 8;
    // Ordered comparisons with NaN are false, so a check such as rate <= 0 would let this rate
    // through; the converter has to reject it in another way.
    auto notANumber = Pcm16(2, std::numeric_limits<double>::quiet_NaN());
    auto nonInterleaved = Pcm16(2, 48000);
    // Bytes per frame drop to 2, the sample of one channel, to keep the description consistent
    // with the flag. The refusal then rests on the layout and not on a wrong size.
    nonInterleaved.mFormatFlags |= kAudioFormatFlagIsNonInterleaved;
    nonInterleaved.mBytesPerFrame = nonInterleaved.mBytesPerPacket = 2;
    // Nine channels pass in the round-trip test and ten are refused here, which marks the upper
    // limit; zero is refused at the other end. Those two cases expect a warning about channels,
    // separate from the one about the format.
    const std::vector<Case> cases = {
        {"no data buffer", Pcm16(2, 48000), false, true, false,
         "CMSampleBufferRef is expected to contain a CMBlockBufferRef, but returned null"},
        {"no format description", Pcm16(2, 48000), true, false, false,
         "CMSampleBufferRef is expected to contain a CMFormatDescriptionRef, but returned null"},
        {"video format", Pcm16(2, 48000), true, true, true,
         "CMSampleBufferRef does not contain a audioStreamBasicDescription, it is probably not an audio buffer"},
        {"not packed", nonPacked, true, true, false, "CMSampleBufferRef has unsupported audio format ["},
        {"8-bit integer", eightBit, true, true, false, "CMSampleBufferRef has unsupported audio format ["},
        {"channels one after the other", nonInterleaved, true, true, false,
         "CMSampleBufferRef has unsupported audio format ["},
        {"rate not a number", notANumber, true, true, false, "CMSampleBufferRef has unsupported audio format ["},
        {"no channels", Pcm16(0, 48000), true, true, false, "CMSampleBufferRef has unsupported channels in format ["},
        {"ten channels", Pcm16(10, 48000), true, true, false, "CMSampleBufferRef has unsupported channels in format ["},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Both recorders are made anew for each case. Several cases share a warning text, and
        // their counts would otherwise add up.
        const tavrin::test::ExpectedDebugAssertions expected;
        const tavrin::test::CapturedWarnings warnings;
        CMSampleBufferRef sampleBuffer = nullptr;
        // MakeSampleBuffer can describe audio formats only, so this branch assembles a buffer with
        // a video format. It has both data and a format description, which takes the converter
        // past the null checks to the missing stream description.
        if (testCase.videoFormat) {
            CMBlockBufferRef block = nullptr;
            ASSERT_EQ(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, nullptr, 64, kCFAllocatorDefault, nullptr,
                                                         0, 64, 0, &block),
                      noErr);
            CMFormatDescriptionRef format = nullptr;
            ASSERT_EQ(CMFormatDescriptionCreate(kCFAllocatorDefault, kCMMediaType_Video, FourCharCode("avc1"), nullptr,
                                                &format),
                      noErr);
            ASSERT_EQ(
                CMSampleBufferCreateReady(kCFAllocatorDefault, block, format, 1, 0, nullptr, 0, nullptr, &sampleBuffer),
                noErr);
            CFRelease(block);
            CFRelease(format);
        } else {
            sampleBuffer = MakeSampleBuffer(PatternBytes(64, 0), testCase.withFormat ? &testCase.description : nullptr,
                                            CMTimeMake(1, 1000), kCMTimeInvalid, testCase.withData);
        }
        // A recognizable payload placed in the out parameter: comparing pointers afterwards tells
        // "left alone" from "reset to null", which starting from null could not.
        const auto untouched = std::make_shared<const Payload>(
            nullptr, std::optional<memory::Buffer2>(), pipeline::MediaType::kAudio, MediaProtocol::kPcm, 1,
            Payload::TimeStamp(0), Payload::TimeStamp(0), Payload::TimeStamp(0),
            pipeline::TimeStampRepresentation::kArbitrary, Payload::Duration(0), 0, pipeline::MediaMarker::kNone,
            pipeline::ExtendedMediaMarker::kNone, pipeline::PayloadIdentifier(0), false, pipeline::PayloadInfo(), 0);
        std::shared_ptr<const Payload> out = untouched;
        EXPECT_FALSE(toPayload_.TryConvertCmSampleBufferToPayload(sampleBuffer, &out));
        EXPECT_EQ(out, untouched);
        const NativeFrameHolder holder(reinterpret_cast<NativeFrame*>(sampleBuffer), nullptr);
        EXPECT_FALSE(toPayload_.TryConvertToPayload(
            holder, [](const std::shared_ptr<const Payload>&) { ADD_FAILURE() << "handler called"; }));
        // One warning and one debug assertion for each of the two calls above, the direct
        // conversion and the one through the frame interface.
        EXPECT_EQ(warnings.Count(testCase.warning), 2u);
        EXPECT_EQ(expected.CountContaining(testCase.warning), 2u);
        CFRelease(sampleBuffer);
    }
}

// Times are converted to microseconds with the fraction dropped toward zero, the rate is cut to an
// integer, and the sample count is the number of bytes divided by the bytes per frame.
TEST_F(AppleAudioSampleBufferConversionTest, TimesRatesAndSampleCountsOfForeignSampleBuffers) {
    struct Case {
        const char* name;
        AudioStreamBasicDescription description;
        size_t bytes;
        CMTime time;
        CMTime duration;
        int64_t timeStamp;
        int64_t durationMicroseconds;
        uint64_t sampleRate;
        uint64_t samples;
    };
    auto floatStereo = Pcm16(2, 48000);
    floatStereo.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
    floatStereo.mBitsPerChannel = 32;
    floatStereo.mBytesPerFrame = floatStereo.mBytesPerPacket = 8;
    // 441/44100 s is exactly 10000 microseconds, while 1/44100 s is about 22.68 and becomes 22.
    // Below zero, truncation differs from flooring: -1.5 becomes -1, not -2. 4001 bytes at 8 per
    // frame still give 500 samples, yet the odd byte is kept in the data. An invalid duration is
    // expected as 0 and not worked out from the samples, although 480 of them at 48000 Hz would
    // last 10 ms.
    const std::vector<Case> cases = {
        {"invalid times", Pcm16(2, 48000), 1920, kCMTimeInvalid, kCMTimeInvalid, 0, 0, 48000, 480},
        {"1.5 us truncated", Pcm16(1, 16000), 320, CMTimeMake(15, 10000000), CMTimeMake(1, 100), 1, 10000, 16000, 160},
        {"-1.5 us toward zero", Pcm16(1, 16000), 320, CMTimeMake(-15, 10000000), CMTimeMake(1, 100), -1, 10000, 16000,
         160},
        {"exact in another timescale", Pcm16(2, 44100), 4, CMTimeMake(441, 44100), CMTimeMake(1, 44100), 10000, 22,
         44100, 1},
        {"4000 float stereo bytes", floatStereo, 4000, CMTimeMake(1, 1), kCMTimeInvalid, 1000000, 0, 48000, 500},
        {"4001 float stereo bytes", floatStereo, 4001, CMTimeMake(1, 1), kCMTimeInvalid, 1000000, 0, 48000, 500},
        {"fractional rate", Pcm16(1, 44100.9), 10, CMTimeMake(0, 1), kCMTimeInvalid, 0, 0, 44100, 5},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const auto bytes = PatternBytes(testCase.bytes, 9);
        const CMSampleBufferRef sampleBuffer =
            MakeSampleBuffer(bytes, &testCase.description, testCase.time, testCase.duration);
        // Moves the clock on for each case, so a converter that held on to an earlier reading
        // would fail the local timestamp check.
        clock_->Advance(std::chrono::microseconds(1));
        std::shared_ptr<const Payload> payload;
        ASSERT_TRUE(toPayload_.TryConvertCmSampleBufferToPayload(sampleBuffer, &payload));
        CFRelease(sampleBuffer);
        EXPECT_EQ(payload->GetTimeStamp().count(), testCase.timeStamp);
        EXPECT_EQ(payload->GetDuration().count(), testCase.durationMicroseconds);
        EXPECT_EQ(payload->GetLocalTimeStamp(), payload->GetSegmentStartTimeStamp());
        EXPECT_EQ(payload->GetLocalTimeStamp(), clock_->GetSteadyClockTimePoint().time_since_epoch());
        EXPECT_EQ(payload->GetPayloadInfo().GetAudioInfo().sampleRate, testCase.sampleRate);
        EXPECT_EQ(payload->GetPayloadInfo().GetAudioInfo().samples, testCase.samples);
        EXPECT_EQ(BytesOf(*payload->GetMediaData()), bytes);
    }
}

// The format is acceptable here, so the conversion gets as far as copying the bytes. A failed copy
// throws, in contrast to an unsupported buffer, which is refused with false.
TEST_F(AppleAudioSampleBufferConversionTest, AFailedCopyOfTheBytesThrows) {
    const auto description = Pcm16(2, 48000);
    const CMSampleBufferRef pcm = MakeSampleBuffer(PatternBytes(64, 0), &description, kCMTimeInvalid, kCMTimeInvalid);
    AudioHardware::Instance().InjectFault("CMBlockBufferCopyDataBytes", kAudio_ParamError);
    std::shared_ptr<const Payload> out;
    try {
        toPayload_.TryConvertCmSampleBufferToPayload(pcm, &out);
        ADD_FAILURE() << "converted";
    } catch (const system::TavrinException& error) {
        EXPECT_THAT(error.what(), HasSubstr("Unable to execute [CMBlockBufferCopyDataBytes(blockBuffer, 0, bufferSize, "
                                            "payloadBuffer->GetDirectPointer()->GetPointer())]. Error: The operation "
                                            "couldn\u2019t be completed. (OSStatus error -50.)"));
    }
    EXPECT_EQ(out, nullptr);
    CFRelease(pcm);
}

// Each thread makes 200 round trips through the shared converters. Its number is both the byte
// seed and the timestamp, so data from another thread would differ in every byte and in the time,
// and state shared between calls could show as a mismatch.
TEST_F(AppleAudioSampleBufferConversionTest, OnePairOfStrategiesConvertsOnManyThreadsAtOnce) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int thread = 0; thread < kThreads; ++thread) {
        // thread is captured by value because the loop changes it while earlier threads run. The
        // other locals are captured by reference and stay alive until the joins below.
        threads.emplace_back([&, thread] {
            const auto bytes = PatternBytes(2 * 2 * 480, static_cast<uint8_t>(thread));
            const auto payload = MakeAudioPayload(Contiguous(bytes), MediaProtocol::kPcm, 2, 48000, 480, thread);
            for (int round = 0; round < kRounds; ++round) {
                // The inner conversion runs inside the outer handler, the span in which the
                // borrowed sample buffer is valid.
                toSampleBuffer_.TryConvertToNativeFrame(payload, [&](const NativeFrameHolder& holder) {
                    const bool converted =
                        toPayload_.TryConvertToPayload(holder, [&](const std::shared_ptr<const Payload>& back) {
                            if (BytesOf(*back->GetMediaData()) != bytes || back->GetTimeStamp().count() != thread) {
                                ++mismatches;
                            }
                        });
                    if (!converted) {
                        ++mismatches;
                    }
                });
            }
        });
    }
    // Joining comes before the counter is read and before the captured locals go out of scope.
    // Destroying a std::thread that is still joinable would terminate the process.
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace test
}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
