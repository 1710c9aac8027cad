/*
 * Encodes interleaved 16-bit samples to AAC with libavcodec and puts an ADTS header before each
 * packet. Open checks that an encoder exists, SetParam records the settings, Apply opens the codec
 * with them and learns the frame length, and Encode then takes exactly one frame per call. The
 * order matters: Apply refuses missing settings, and Encode refuses to run without an open
 * context. SetParam also keeps the sample rate's table index and the channel mode, which Encode
 * needs for the header.
 */
#include "Audio/AacEncoderLibrary.h"

#include "Audio/AvCodecLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <array>
#include <cstring>

namespace tavrin {
namespace media {
namespace audio {

namespace {

// The position in this table is what the ADTS header carries, 48000 being index 3, so the order
// must not change.
constexpr std::array<uint32_t, 13> kSamplingFrequencies = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                                           22050, 16000, 12000, 11025, 8000,  7350};

// Ties a mode to its channel count, layout and header value, which can all differ: mode 33 has
// eight channels and is written as configuration 7.
struct ChannelMode {
    uint32_t mode;
    uint32_t channels;
    uint64_t layout;
    uint8_t adtsConfiguration;
};

// fdk-aac's channel modes, as libavcodec's layouts in WAVE order.
constexpr std::array<ChannelMode, 7> kChannelModes = {{
    {1, 1, AV_CH_LAYOUT_MONO, 1},
    {2, 2, AV_CH_LAYOUT_STEREO, 2},
    {3, 3, AV_CH_LAYOUT_SURROUND, 3},
    {4, 4, AV_CH_LAYOUT_4POINT0, 4},
    {5, 5, AV_CH_LAYOUT_5POINT0_BACK, 5},
    {6, 6, AV_CH_LAYOUT_5POINT1_BACK, 6},
    {33, 8, AV_CH_LAYOUT_7POINT1, 7},
}};

const ChannelMode* FindMode(uint32_t mode) {
    for (const auto& entry : kChannelModes) {
        if (entry.mode == mode) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

// Creates the object without opening a codec, which waits for Apply. On failure the handle is
// null, whatever it held before. A maxChannels of 0 means that SetParam applies no limit.
AacEncoderLibrary::Error AacEncoderLibrary::Open(std::unique_ptr<AacEncoderLibrary>* handle, uint32_t maxChannels) {
    handle->reset();
    const AvCodecLibrary* library = AvCodecLibrary::Get();
    if (library == nullptr || library->findEncoder(AV_CODEC_ID_AAC) == nullptr) {
        return kInitError;
    }
    if (maxChannels > 8) {
        return kInvalidConfig;
    }
    handle->reset(new AacEncoderLibrary(*library, maxChannels));
    return kOk;
}

AacEncoderLibrary::AacEncoderLibrary(const AvCodecLibrary& library, uint32_t maxChannels)
    : library_(library), maxChannels_(maxChannels) {}

AacEncoderLibrary::~AacEncoderLibrary() {
    library_.packetFree(&packet_);
    library_.frameFree(&frame_);
    library_.freeContext(&context_);
}

// A refused value leaves the former setting in place, and nothing reaches the codec until Apply.
AacEncoderLibrary::Error AacEncoderLibrary::SetParam(Parameter parameter, uint32_t value) {
    switch (parameter) {
        case Parameter::kAudioObjectType:
            if (value != kAacLowComplexity) {
                return kUnsupportedParameter;
            }
            objectType_ = value;
            return kOk;
        case Parameter::kSampleRate:
            for (size_t index = 0; index < kSamplingFrequencies.size(); ++index) {
                if (kSamplingFrequencies[index] == value) {
                    sampleRate_ = value;
                    samplingFrequencyIndex_ = static_cast<int>(index);
                    return kOk;
                }
            }
            return kUnsupportedParameter;
        case Parameter::kChannelMode: {
            const auto* mode = FindMode(value);
            if (mode == nullptr || (maxChannels_ != 0 && mode->channels > maxChannels_)) {
                return kUnsupportedParameter;
            }
            channelMode_ = value;
            channels_ = mode->channels;
            return kOk;
        }
        case Parameter::kChannelOrder:
            // libavcodec's layouts are in WAVE order, which is order 1.
            return value == 1 ? kOk : kUnsupportedParameter;
    }
    return kUnsupportedParameter;
}

AacEncoderLibrary::Error AacEncoderLibrary::Apply() {
    const auto* mode = FindMode(channelMode_);
    if (objectType_ != kAacLowComplexity || sampleRate_ == 0 || mode == nullptr) {
        return kInvalidConfig;
    }
    const AVCodec* codec = library_.findEncoder(AV_CODEC_ID_AAC);
    library_.freeContext(&context_);
    context_ = library_.allocContext(codec);
    frame_ = frame_ == nullptr ? library_.frameAlloc() : frame_;
    packet_ = packet_ == nullptr ? library_.packetAlloc() : packet_;
    if (context_ == nullptr || frame_ == nullptr || packet_ == nullptr) {
        return kMemoryError;
    }
    context_->sample_rate = static_cast<int>(sampleRate_);
    context_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    context_->profile = FF_PROFILE_AAC_LOW;
    library_.channelLayoutFromMask(&context_->ch_layout, mode->layout);
    if (library_.openContext(context_, codec, nullptr) < 0) {
        library_.freeContext(&context_);
        return kInitError;
    }
    // The codec sets frame_size while opening, so it can be read only now. The frame in turn needs
    // its sample count, format and layout before its buffers can be allocated.
    frameLength_ = static_cast<uint32_t>(context_->frame_size);
    frame_->nb_samples = context_->frame_size;
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = context_->sample_rate;
    library_.channelLayoutCopy(&frame_->ch_layout, &context_->ch_layout);
    if (library_.frameGetBuffer(frame_, 0) < 0) {
        // Without a context Encode answers kInvalidHandle instead of using a frame that has no
        // buffers.
        library_.freeContext(&context_);
        frameLength_ = 0;
        return kMemoryError;
    }
    return kOk;
}

AacEncoderLibrary::Error AacEncoderLibrary::Encode(const int16_t* input, size_t inputSamples, uint8_t* output,
                                                   size_t outputCapacity, size_t* outputBytes) {
    *outputBytes = 0;
    if (context_ == nullptr) {
        return kInvalidHandle;
    }
    // inputSamples counts all channels, 2048 for a stereo frame of 1024. The codec may still hold
    // a reference to the samples of the previous call, so the frame is made writable before it is
    // overwritten.
    if (inputSamples != static_cast<size_t>(frameLength_) * channels_ || library_.frameMakeWritable(frame_) < 0) {
        return kEncodeError;
    }
    for (uint32_t channel = 0; channel < channels_; ++channel) {
        auto* plane = reinterpret_cast<float*>(frame_->extended_data[channel]);
        for (uint32_t index = 0; index < frameLength_; ++index) {
            // Splits the interleaved samples into one plane per channel and scales them: -32768
            // becomes -1.0 and 16384 becomes 0.5.
            plane[index] = static_cast<float>(input[index * channels_ + channel]) / 32768.0f;
        }
    }
    if (library_.sendFrame(context_, frame_) < 0) {
        return kEncodeError;
    }
    const int received = library_.receivePacket(context_, packet_);
    // The codec took the frame but wants more input before it gives a packet. This is success with
    // zero bytes, which callers must tell from a finished frame.
    if (received == AVERROR(EAGAIN)) {
        return kOk;
    }
    if (received < 0) {
        return kEncodeError;
    }
    const size_t length = kAdtsHeaderSize + static_cast<size_t>(packet_->size);
    // Besides the caller's buffer, the length has to fit the 13-bit header field, which ends at
    // 8191.
    if (length > outputCapacity || length > 0x1FFF) {
        library_.packetUnref(packet_);
        return kEncodeError;
    }
    const auto* mode = FindMode(channelMode_);
    // ADTS: MPEG-4, no CRC, AAC LC, the sampling frequency index, the channel configuration, the
    // frame length, buffer fullness 0x7FF (variable rate), one raw data block.
    output[0] = 0xFF;
    output[1] = 0xF1;
    // Rate index 3 adds 0x0C here. The channel configuration is split over two bytes: 7 adds 0x01
    // to this one and 0xC0 to the next.
    output[2] = static_cast<uint8_t>(((kAacLowComplexity - 1) << 6) | (samplingFrequencyIndex_ << 2) |
                                     (mode->adtsConfiguration >> 2));
    output[3] = static_cast<uint8_t>(((mode->adtsConfiguration & 0x3) << 6) | (length >> 11));
    // A packet of 500 bytes makes a length of 507, written as 0x3F here and 0x7F in the next byte,
    // whose low five bits already belong to the buffer fullness.
    output[4] = static_cast<uint8_t>((length >> 3) & 0xFF);
    output[5] = static_cast<uint8_t>(((length & 0x7) << 5) | 0x1F);
    output[6] = 0xFC;
    std::memcpy(output + kAdtsHeaderSize, packet_->data, static_cast<size_t>(packet_->size));
    *outputBytes = length;
    // Released only after the copy, since packet_ holds the encoded bytes.
    library_.packetUnref(packet_);
    return kOk;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
