/*
 * Cuts ADTS frames out of a byte buffer and decodes each with libavcodec into interleaved 16-bit
 * samples. Fill appends bytes, and DecodeFrame finds the next sync word and takes one whole frame;
 * the part of input_ from inputStart_ to inputEnd_ is what has not been used yet. A caller
 * alternates the two, since DecodeFrame reports kNotEnoughBits when only a partial frame is left.
 * The stream info describes the last frame decoded successfully.
 */
#include "Audio/AacDecoderLibrary.h"

#include "Audio/AvCodecLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavrin {
namespace media {
namespace audio {

namespace {

constexpr size_t kAdtsHeaderSize = 7;

// Needs two readable bytes. The mask 0xF6 ignores the version bit and the CRC flag but requires
// the layer bits to be zero, so 0xFF 0xF1 and 0xFF 0xF9 match while 0xFF 0xFB does not.
bool IsSyncWord(const uint8_t* bytes) {
    return bytes[0] == 0xFF && (bytes[1] & 0xF6) == 0xF0;
}

// The 13-bit length is spread over three bytes and includes the header. Low bits of 0 followed by
// 0x2E and 0x7F give 0 + 368 + 3 = 371.
size_t AdtsFrameLength(const uint8_t* header) {
    return (static_cast<size_t>(header[3] & 0x03) << 11) | (static_cast<size_t>(header[4]) << 3) |
           (static_cast<size_t>(header[5]) >> 5);
}

int16_t ToInt16(float sample) {
    // Clamped before the cast because 1.0 scales to 32768, one more than an int16_t holds; 0.5
    // becomes 16384.
    const float scaled = std::round(sample * 32768.0f);
    return static_cast<int16_t>(std::max(-32768.0f, std::min(32767.0f, scaled)));
}

// One sample of channel c at index i of the decoded frame, as signed 16 bits.
int16_t SampleOf(const AVFrame& frame, int channel, int index, int channels) {
    // Planar formats keep one plane per channel. Interleaved ones keep everything in plane 0,
    // where sample 10 of channel 1 in stereo is at 10 * 2 + 1 = 21. A format not listed gives
    // silence.
    switch (static_cast<AVSampleFormat>(frame.format)) {
        case AV_SAMPLE_FMT_FLTP:
            return ToInt16(reinterpret_cast<const float*>(frame.extended_data[channel])[index]);
        case AV_SAMPLE_FMT_FLT:
            return ToInt16(reinterpret_cast<const float*>(frame.extended_data[0])[index * channels + channel]);
        case AV_SAMPLE_FMT_S16P:
            return reinterpret_cast<const int16_t*>(frame.extended_data[channel])[index];
        case AV_SAMPLE_FMT_S16:
            return reinterpret_cast<const int16_t*>(frame.extended_data[0])[index * channels + channel];
        default:
            return 0;
    }
}

}  // namespace

std::unique_ptr<AacDecoderLibrary> AacDecoderLibrary::Open() {
    const AvCodecLibrary* library = AvCodecLibrary::Get();
    if (library == nullptr) {
        return nullptr;
    }
    const AVCodec* codec = library->findDecoder(AV_CODEC_ID_AAC);
    if (codec == nullptr) {
        return nullptr;
    }
    AVCodecContext* context = library->allocContext(codec);
    AVPacket* packet = library->packetAlloc();
    AVFrame* frame = library->frameAlloc();
    // The three are allocated before this one check, so a single cleanup covers every failure;
    // FFmpeg's free functions accept null.
    if (context == nullptr || packet == nullptr || frame == nullptr ||
        library->openContext(context, codec, nullptr) < 0) {
        library->frameFree(&frame);
        library->packetFree(&packet);
        library->freeContext(&context);
        return nullptr;
    }
    return std::unique_ptr<AacDecoderLibrary>(new AacDecoderLibrary(*library, context, packet, frame));
}

// input_ is longer than the part Fill uses because libavcodec may read past the end of a packet.
AacDecoderLibrary::AacDecoderLibrary(const AvCodecLibrary& library, AVCodecContext* context, AVPacket* packet,
                                     AVFrame* frame)
    : library_(library),
      context_(context),
      packet_(packet),
      frame_(frame),
      input_(kInputBufferSize + AV_INPUT_BUFFER_PADDING_SIZE) {}

AacDecoderLibrary::~AacDecoderLibrary() {
    // The free functions set the pointer they are given to null, so they need copies of the const
    // members.
    AVFrame* frame = frame_;
    AVPacket* packet = packet_;
    AVCodecContext* context = context_;
    library_.frameFree(&frame);
    library_.packetFree(&packet);
    library_.freeContext(&context);
}

AacDecoderLibrary::Error AacDecoderLibrary::Fill(const uint8_t* buffer, size_t bufferSize, size_t* bytesValid) {
    if (*bytesValid > bufferSize) {
        return kDecodeError;
    }
    // Moves the unused bytes to the front so that all free room lies at the end. The ranges may
    // overlap, hence memmove.
    if (inputStart_ != 0) {
        std::memmove(input_.data(), input_.data() + inputStart_, inputEnd_ - inputStart_);
        inputEnd_ -= inputStart_;
        inputStart_ = 0;
    }
    const size_t taken = std::min(*bytesValid, kInputBufferSize - inputEnd_);
    if (taken != 0) {
        std::memcpy(input_.data() + inputEnd_, buffer + (bufferSize - *bytesValid), taken);
    }
    inputEnd_ += taken;
    *bytesValid -= taken;
    return kOk;
}

size_t AacDecoderLibrary::ClearBuffer() {
    const size_t held = inputEnd_ - inputStart_;
    inputStart_ = 0;
    inputEnd_ = 0;
    return held;
}

AacDecoderLibrary::Error AacDecoderLibrary::DecodeFrame(int16_t* output, size_t outputSizeInSamples) {
    // Skip to the next sync word.
    while (inputEnd_ - inputStart_ >= 2 && !IsSyncWord(input_.data() + inputStart_)) {
        // A last single byte is left alone, as it may be the first half of a sync word that the
        // next Fill completes.
        ++inputStart_;
    }
    if (inputEnd_ - inputStart_ < kAdtsHeaderSize) {
        return kNotEnoughBits;
    }
    const size_t frameLength = AdtsFrameLength(input_.data() + inputStart_);
    if (frameLength < kAdtsHeaderSize) {
        // Not a frame: step over the false sync word.
        ++inputStart_;
        return kDecodeError;
    }
    if (inputEnd_ - inputStart_ < frameLength) {
        return kNotEnoughBits;
    }
    packet_->data = input_.data() + inputStart_;
    packet_->size = static_cast<int>(frameLength);
    // Stepped over before decoding, so a frame that libavcodec refuses is not tried again.
    inputStart_ += frameLength;
    int result = library_.sendPacket(context_, packet_);
    if (result >= 0) {
        result = library_.receiveFrame(context_, frame_);
    }
    // packet_ only borrows memory of input_, which the next Fill may shift.
    packet_->data = nullptr;
    packet_->size = 0;
    if (result < 0) {
        return kDecodeError;
    }
    const int channels = frame_->ch_layout.nb_channels;
    const int samples = frame_->nb_samples;
    // Checked before anything is written, so a failure leaves output and the stream info as they
    // were.
    if (channels <= 0 || static_cast<size_t>(samples) * static_cast<size_t>(channels) > outputSizeInSamples) {
        library_.frameUnref(frame_);
        return kDecodeError;
    }
    for (int index = 0; index < samples; ++index) {
        for (int channel = 0; channel < channels; ++channel) {
            output[index * channels + channel] = SampleOf(*frame_, channel, index, channels);
        }
    }
    streamInfo_.numChannels = channels;
    streamInfo_.aacSampleRate = frame_->sample_rate;
    streamInfo_.aacSamplesPerFrame = samples;
    streamInfo_.frameSize = samples;
    library_.frameUnref(frame_);
    return kOk;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
