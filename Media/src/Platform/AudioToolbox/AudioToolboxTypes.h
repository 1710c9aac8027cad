/*
 * Gives the graph, its units and its converters a shared vocabulary of status codes,
 * four-character codes, property and scope numbers, and the plain structs that pass through render
 * calls. An AudioStreamBasicDescription says how samples are laid out, an AudioBufferList points
 * at them, and an AURenderCallback fills such a list for a given time stamp and bus. The
 * static_asserts pin two struct sizes, so a changed field stops the build.
 */
#pragma once

#include <cstdint>
#include <string>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// Types and constants of the platform's audio unit services, with the platform's numeric values so
// that the calls made over this stand-in carry the same arguments as on the device.
using OSStatus = int32_t;

// Declared only by name because the handles below are plain pointers to them. A handle owns
// nothing: the graph keeps its units itself, and an AudioUnit obtained from it dangles once its
// node is removed.
class AudioUnitGraph;
class AudioUnitInstance;
class AudioConverterInstance;

using AUGraph = AudioUnitGraph*;
using AudioUnit = AudioUnitInstance*;
using AudioConverterRef = AudioConverterInstance*;
using AUNode = int32_t;
using AudioUnitPropertyID = uint32_t;
using AudioUnitScope = uint32_t;
using AudioUnitElement = uint32_t;
using AudioUnitParameterID = uint32_t;
using AudioUnitParameterValue = float;
using AudioUnitRenderActionFlags = uint32_t;

constexpr OSStatus noErr = 0;
constexpr OSStatus kAudio_ParamError = -50;
constexpr OSStatus kAudioUnitErr_InvalidProperty = -10879;
constexpr OSStatus kAudioUnitErr_InvalidParameter = -10878;
constexpr OSStatus kAudioUnitErr_InvalidElement = -10877;
constexpr OSStatus kAudioUnitErr_FormatNotSupported = -10868;
constexpr OSStatus kAudioUnitErr_Uninitialized = -10867;
constexpr OSStatus kAudioUnitErr_CannotDoInCurrentContext = -10863;
constexpr OSStatus kAudioUnitErr_PropertyNotWritable = -10865;
constexpr OSStatus kAUGraphErr_NodeNotFound = -10860;
constexpr OSStatus kAUGraphErr_InvalidConnection = -10861;
constexpr OSStatus kAUGraphErr_OutputNodeErr = -10862;
// The converter codes are four characters packed into a positive number, unlike the negative codes
// above, so a failure has to be tested with `!= noErr` and not with `< 0`.
constexpr OSStatus kAudioConverterErr_FormatNotSupported = 0x666d743f;    // 'fmt?'
constexpr OSStatus kAudioConverterErr_PropertyNotSupported = 0x70726f70;  // 'prop'

// Packs the first character into the highest byte, so "lpcm" gives 0x6c70636d. The array reference
// of five accepts just four characters and their terminator, and the cast to uint8_t keeps a
// negative char from spreading its sign bit over the other bytes.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}

constexpr uint32_t kAudioFormatLinearPCM = FourCharCode("lpcm");
// The flags are single bits to be combined: packed, non-interleaved float is 0x1 | 0x8 | 0x20 =
// 0x29.
constexpr uint32_t kAudioFormatFlagIsFloat = 0x1;
constexpr uint32_t kAudioFormatFlagIsSignedInteger = 0x4;
constexpr uint32_t kAudioFormatFlagIsPacked = 0x8;
constexpr uint32_t kAudioFormatFlagIsNonInterleaved = 0x20;

constexpr uint32_t kAudioUnitType_Output = FourCharCode("auou");
constexpr uint32_t kAudioUnitType_Mixer = FourCharCode("aumx");
constexpr uint32_t kAudioUnitType_FormatConverter = FourCharCode("aufc");
constexpr uint32_t kAudioUnitSubType_RemoteIO = FourCharCode("rioc");
constexpr uint32_t kAudioUnitSubType_VoiceProcessingIO = FourCharCode("vpio");
constexpr uint32_t kAudioUnitSubType_MultiChannelMixer = FourCharCode("mcmx");
constexpr uint32_t kAudioUnitSubType_AUConverter = FourCharCode("conv");
constexpr uint32_t kAudioUnitManufacturer_Apple = FourCharCode("appl");

constexpr AudioUnitPropertyID kAudioUnitProperty_StreamFormat = 8;
constexpr AudioUnitPropertyID kAudioUnitProperty_ElementCount = 11;
constexpr AudioUnitPropertyID kAudioUnitProperty_MaximumFramesPerSlice = 14;
constexpr AudioUnitPropertyID kAudioUnitProperty_ShouldAllocateBuffer = 51;
constexpr AudioUnitPropertyID kAudioOutputUnitProperty_EnableIO = 2003;
constexpr AudioUnitPropertyID kAudioOutputUnitProperty_SetInputCallback = 2005;
constexpr AudioUnitPropertyID kAUVoiceIOProperty_BypassVoiceProcessing = 2100;
constexpr AudioUnitPropertyID kAUVoiceIOProperty_VoiceProcessingEnableAGC = 2101;

// A scope needs an element beside it to name one stream. For the IO unit the graph reads playout
// from the input scope of element 0 and capture from the output scope of element 1.
constexpr AudioUnitScope kAudioUnitScope_Global = 0;
constexpr AudioUnitScope kAudioUnitScope_Input = 1;
constexpr AudioUnitScope kAudioUnitScope_Output = 2;

constexpr AudioUnitParameterID kMultiChannelMixerParam_Volume = 0;
constexpr AudioUnitParameterID kMultiChannelMixerParam_Enable = 1;

constexpr uint32_t kAudioConverterSampleRateConverterQuality = FourCharCode("srcq");
constexpr uint32_t kAudioConverterPrimeMethod = FourCharCode("prmm");
constexpr uint32_t kAudioConverterQuality_High = 0x60;
constexpr uint32_t kConverterPrimeMethod_None = 2;

// One double and eight 32-bit fields make 8 + 32 = 40 bytes; mReserved fills what would otherwise
// be tail padding.
struct AudioStreamBasicDescription {
    double mSampleRate = 0;
    uint32_t mFormatID = 0;
    uint32_t mFormatFlags = 0;
    uint32_t mBytesPerPacket = 0;
    uint32_t mFramesPerPacket = 0;
    uint32_t mBytesPerFrame = 0;
    uint32_t mChannelsPerFrame = 0;
    uint32_t mBitsPerChannel = 0;
    uint32_t mReserved = 0;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40, "the platform's description is 40 bytes");

struct AudioBuffer {
    uint32_t mNumberChannels = 0;
    uint32_t mDataByteSize = 0;
    void* mData = nullptr;
};

// The platform's list has a variable length; the stand-in's units use at most eight buffers.
struct AudioBufferList {
    // The array sits inside the struct, so a render step can build a list on the stack without
    // allocating. mNumberBuffers must stay within this bound, because loops index mBuffers by it.
    static constexpr uint32_t kMaxBuffers = 8;
    uint32_t mNumberBuffers = 0;
    AudioBuffer mBuffers[kMaxBuffers];
};

// The graph's cycle sets just mSampleTime, a position in frames; its callbacks see zero in the
// host time and flags.
struct AudioTimeStamp {
    double mSampleTime = 0;
    uint64_t mHostTime = 0;
    uint32_t mFlags = 0;
};

using AURenderCallback = OSStatus (*)(void* inRefCon, AudioUnitRenderActionFlags* ioActionFlags,
                                      const AudioTimeStamp* inTimeStamp, uint32_t inBusNumber, uint32_t inNumberFrames,
                                      AudioBufferList* ioData);

// A null inputProc means that no callback is set, and the graph then supplies silence. The 16
// bytes are two 8-byte pointers, so the assert below holds on 64-bit targets only.
struct AURenderCallbackStruct {
    AURenderCallback inputProc = nullptr;
    void* inputProcRefCon = nullptr;
};
static_assert(sizeof(AURenderCallbackStruct) == 16, "the platform's callback struct is 16 bytes");

struct AudioComponentDescription {
    uint32_t componentType = 0;
    uint32_t componentSubType = 0;
    uint32_t componentManufacturer = 0;
    uint32_t componentFlags = 0;
    uint32_t componentFlagsMask = 0;
};

struct AudioStreamPacketDescription {
    int64_t mStartOffset = 0;
    uint32_t mVariableFramesInPacket = 0;
    uint32_t mDataByteSize = 0;
};

using AudioConverterComplexInputDataProc = OSStatus (*)(AudioConverterRef inAudioConverter,
                                                        uint32_t* ioNumberDataPackets, AudioBufferList* ioData,
                                                        AudioStreamPacketDescription** outDataPacketDescription,
                                                        void* inUserData);

// The status as the platform describes it in its error domain.
inline std::string DescribeStatus(OSStatus status) {
    // The code is printed in decimal, so -50 reads "error -50." and 'fmt?' reads "error
    // 1718449215.".
    return "The operation couldn\u2019t be completed. (OSStatus error " + std::to_string(status) + ".)";
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
