#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace media {
namespace audio {

// Decodes Nielsen audio watermarks from one channel of 16-bit PCM at one sample rate and reports the
// ID3 tags they carry. The decoding is Nielsen's and not part of this system: no extractor is made.
class NielsenWatermarkExtractor {
public:
    // Receives each decoded tag; the bytes are valid during the call only.
    class IId3TagDelegate {
    public:
        virtual ~IId3TagDelegate() = default;
        virtual void OnNielsenId3Tag(const unsigned char* data, size_t size) = 0;
    };

    virtual ~NielsenWatermarkExtractor() = default;

    virtual void ProcessSamples(const int16_t* samples, size_t count) = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
