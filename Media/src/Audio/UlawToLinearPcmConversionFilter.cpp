/*
 * Decodes mono 8 kHz U-law audio into 16-bit linear PCM and passes the result to the sink in the
 * same call. Payloads that are not audio go through unchanged. The output payload is built from
 * the input one, with its data, protocol, duration and audio info replaced.
 */
#include "Media/Audio/UlawToLinearPcmConversionFilter.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <cmath>
#include <cstring>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

namespace {

constexpr uint64_t kUlawSampleRate = 8000;

// U-law stores its bits inverted. Once flipped, the low four bits are the step, the next three the
// shift, and the top bit the sign. Code 0x80 flips to 0x7F: (15 << 3) + 132 = 252, shifted by 7 is
// 32256, less the bias is 32124. Code 0x00 gives -32124 and 0xFF gives 0.
int16_t UlawToLinear(uint8_t code) {
    constexpr int kBias = 0x84;
    const int inverted = static_cast<uint8_t>(~code);
    int value = ((inverted & 0x0F) << 3) + kBias;
    value <<= (inverted >> 4) & 7;
    return static_cast<int16_t>(code >= 0x80 ? value - kBias : kBias - value);
}

}  // namespace

void UlawToLinearPcmConversionFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                  const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        sink(payload);
        return;
    }
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kPcmu) {
        TAVRIN_DEBUG_ASSERT(false, "U-law decoding requires 8-bit PCMU input");
        return;
    }
    const auto& mediaData = payload->GetMediaData();
    const size_t samples = mediaData->GetSize();
    const auto input = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(mediaData, 0, samples);
    const size_t size = 2 * samples;
    auto output = bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
    // An empty payload skips the pointer access but still reaches the sink, with no samples and no
    // duration.
    if (samples > 0) {
        const uint8_t* in = input->GetPointer();
        uint8_t* out = output->GetDirectPointer(0, size)->GetPointer();
        for (size_t i = 0; i < samples; ++i) {
            const int16_t sample = UlawToLinear(in[i]);
            // Copying bytes avoids any alignment demand on the output pointer and keeps the host's
            // byte order.
            std::memcpy(out + 2 * i, &sample, sizeof(sample));
        }
    }
    pipeline::audio::AudioPayloadInfo info;
    info.channels = pipeline::audio::AudioChannels::kMono;
    info.sampleRate = kUlawSampleRate;
    info.samples = samples;
    // One sample lasts 125 us at this rate, so 160 samples give 20000 us.
    const auto duration = std::chrono::microseconds(static_cast<int64_t>(
        std::floor(static_cast<double>(samples) * 1000000.0 / static_cast<double>(kUlawSampleRate))));
    pipeline::PayloadBuilder builder;
    builder.WithPayload(payload)
        .WithMediaData(std::move(output))
        .WithMediaProtocol(pipeline::MediaProtocol::kPcm)
        .WithDuration(duration)
        .WithPayloadInfo(pipeline::PayloadInfo(info));
    sink(builder.BuildPayload());
}

void UlawToLinearPcmConversionFilter::Print(std::ostream* stream) const {
    *stream << "UlawToLinearPcmConversionFilter[]";
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
