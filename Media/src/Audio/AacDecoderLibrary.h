#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace tavrin {
namespace media {
namespace audio {

class AvCodecLibrary;

// An ADTS AAC decoder over libavcodec's native "aac" decoder, with the calls of the fdk-aac decoder
// API the AAC decoder filter is written against: bytes are filled into an input buffer of the
// library's own, and each decode takes one complete ADTS frame out of it.
class AacDecoderLibrary final {
public:
    // The fdk-aac codes the filter tells apart; libavcodec failures map to kDecodeError.
    enum Error : int32_t {
        kOk = 0x0000,
        kNotEnoughBits = 0x1002,
        kInvalidHandle = 0x2001,
        kDecodeError = 0x4000,
    };

    struct StreamInfo {
        int32_t numChannels = 0;
        int32_t aacSampleRate = 0;
        int32_t aacSamplesPerFrame = 0;
        int32_t frameSize = 0;
    };

    // Largest ADTS frame (13-bit length field).
    static constexpr size_t kInputBufferSize = 8191;

    // Null when libavcodec (loaded on the first call) is missing, has no AAC decoder or it does not open.
    static std::unique_ptr<AacDecoderLibrary> Open();

    ~AacDecoderLibrary();
    AacDecoderLibrary(const AacDecoderLibrary&) = delete;
    AacDecoderLibrary& operator=(const AacDecoderLibrary&) = delete;

    // Copies as many of the *bytesValid bytes at the end of the buffer as the input buffer takes and
    // lowers *bytesValid by that many.
    Error Fill(const uint8_t* buffer, size_t bufferSize, size_t* bytesValid);
    // Discards the bytes held in the input buffer (fdk-aac's AAC_TPDEC_CLEAR_BUFFER) and says how
    // many there were: an incomplete frame cannot be completed by bytes from after a break.
    size_t ClearBuffer();
    // Decodes the next complete frame in the input buffer into interleaved signed 16-bit samples.
    Error DecodeFrame(int16_t* output, size_t outputSizeInSamples);
    const StreamInfo& GetStreamInfo() const { return streamInfo_; }

private:
    AacDecoderLibrary(const AvCodecLibrary& library, AVCodecContext* context, AVPacket* packet, AVFrame* frame);

    const AvCodecLibrary& library_;
    AVCodecContext* const context_;
    AVPacket* const packet_;
    AVFrame* const frame_;
    std::vector<uint8_t> input_;
    size_t inputStart_ = 0;
    size_t inputEnd_ = 0;
    StreamInfo streamInfo_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
