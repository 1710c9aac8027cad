/*
 * Converts 16-bit PCM audio payloads to 8-bit u-law and sends them to the sink, halving the data
 * size. Payloads that are not audio pass through unchanged, while audio in another protocol is
 * dropped after a debug assertion.
 */
#include "Media/Audio/LinearToUlawPcmConversionFilter.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <cstring>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

namespace {

// G.711 u-law of one sample on the 14-bit scale; negative samples are shifted, not complemented.
uint8_t LinearToUlaw(int16_t sample) {
    // Clip plus bias is 8191, the largest 13-bit value, which keeps the segment at 7 or below.
    constexpr int kClip = 8158;
    constexpr int kBias = 0x21;
    int value = sample >> 2;
    int mask = 0xFF;
    if (value < 0) {
        value = -value;
        mask = 0x7F;
    }
    if (value > kClip) {
        value = kClip;
    }
    value += kBias;
    int segment = 0;
    // The bias makes the value at least 33, so the segment is the number of bits above bit 5.
    // Sample 1000 becomes 250, then 283, giving segment 3, mantissa 1 and the byte 0xCE; -1000
    // gives 0x4E.
    for (int rest = value >> 6; rest != 0; rest >>= 1) {
        ++segment;
    }
    const int mantissa = (value >> (segment + 1)) & 0x0F;
    return static_cast<uint8_t>(((segment << 4) | mantissa) ^ mask);
}

}  // namespace

void LinearToUlawPcmConversionFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                  const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        sink(payload);
        return;
    }
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kPcm) {
        TAVRIN_DEBUG_ASSERT(false, "U-law encoding requires signed 16-bit fixed point PCM input");
        return;
    }
    const auto& mediaData = payload->GetMediaData();
    const auto input = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(mediaData, 0, mediaData->GetSize());
    // An odd last byte is left out by this division.
    const size_t samples = mediaData->GetSize() / 2;
    auto output = bufferFactory_->CreateBuffer(samples, bufferFactory_->CalculateBufferCapacity(samples));
    if (samples > 0) {
        const uint8_t* in = input->GetPointer();
        uint8_t* out = output->GetDirectPointer(0, samples)->GetPointer();
        for (size_t i = 0; i < samples; ++i) {
            int16_t sample = 0;
            // Copying the bytes avoids a misaligned 16-bit read.
            std::memcpy(&sample, in + 2 * i, sizeof(sample));
            out[i] = LinearToUlaw(sample);
        }
    }
    pipeline::PayloadBuilder builder;
    builder.WithPayload(payload).WithMediaData(std::move(output)).WithMediaProtocol(pipeline::MediaProtocol::kPcmu);
    sink(builder.BuildPayload());
}

void LinearToUlawPcmConversionFilter::Print(std::ostream* stream) const {
    *stream << "LinearToUlawPcmConversionFilter[]";
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
