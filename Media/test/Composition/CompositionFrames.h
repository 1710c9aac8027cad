/*
 * Builds I420 test pictures in plain memory, wraps them as video payloads and measures how closely
 * a composed result matches. A test makes patterns with MakePattern, sends them through the code
 * under test as payloads from MakeFrame, and turns the output back into a picture with PictureOf.
 * RegionPsnr then compares a region of it with the expected picture, which Scaled can bring to the
 * size of that region. The helpers share one layout: the Y, U and V planes follow each other
 * without padding, and chroma sizes are rounded up.
 */
#pragma once

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Media/Video/YuvFrame.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <libyuv/scale.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace test {

// A contiguous I420 picture held in plain memory, for building and checking composed frames.
struct I420Picture {
    // `bytes` must hold width * height luma samples and twice ChromaWidth() * ChromaHeight()
    // chroma samples; the struct does not check this.
    uint64_t width = 0;
    uint64_t height = 0;
    std::vector<uint8_t> bytes;

    // Rounds up so that an odd last column still has a chroma sample: a width of 5 gives 3.
    uint64_t ChromaWidth() const { return (width + 1) / 2; }
    uint64_t ChromaHeight() const { return (height + 1) / 2; }
    // Plane 0 is Y, 1 is U and 2 is V. In a 4x2 picture they begin at 0, 8 and 10, as the luma
    // plane takes 8 bytes and each chroma plane 2 * 1.
    uint8_t* Plane(int plane) {
        return bytes.data() + (plane == 0 ? 0 : width * height + (plane == 2 ? ChromaWidth() * ChromaHeight() : 0));
    }
    // Reuses the offsets of the other overload. The cast is harmless because that overload only
    // computes an address.
    const uint8_t* Plane(int plane) const { return const_cast<I420Picture*>(this)->Plane(plane); }
    int Stride(int plane) const { return static_cast<int>(plane == 0 ? width : ChromaWidth()); }
    // Coordinates count samples of the plane itself, so chroma positions are half the luma ones.
    // They are not checked against the plane's size.
    uint8_t At(int plane, uint64_t x, uint64_t y) const { return Plane(plane)[y * Stride(plane) + x]; }
};

// Frame `seed` of a deterministic pattern: gradients that differ per seed in every plane.
inline I420Picture MakePattern(uint64_t width, uint64_t height, uint32_t seed) {
    I420Picture picture{width, height,
                        std::vector<uint8_t>(width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2))};
    for (uint64_t y = 0; y < height; ++y) {
        for (uint64_t x = 0; x < width; ++x) {
            // The remainder is at most 219, so luma stays within 16 to 235 and the cast loses
            // nothing. The first sample of seed 1 is 16 + 37 = 53.
            picture.Plane(0)[y * width + x] = static_cast<uint8_t>(16 + (x * 3 + y * 2 + seed * 37) % 220);
        }
    }
    for (uint64_t y = 0; y < picture.ChromaHeight(); ++y) {
        for (uint64_t x = 0; x < picture.ChromaWidth(); ++x) {
            // U changes only along x and V only along y, so swapped planes or a wrong chroma
            // stride show up in a comparison. Both stay within 40 to 209.
            picture.Plane(1)[y * picture.ChromaWidth() + x] = static_cast<uint8_t>(40 + (x + seed * 53) % 170);
            picture.Plane(2)[y * picture.ChromaWidth() + x] = static_cast<uint8_t>(40 + (y * 2 + seed * 29) % 170);
        }
    }
    return picture;
}

inline I420Picture Scaled(const I420Picture& source, uint64_t width, uint64_t height) {
    I420Picture target{width, height,
                       std::vector<uint8_t>(width * height + 2 * ((width + 1) / 2) * ((height + 1) / 2))};
    libyuv::I420Scale(source.Plane(0), source.Stride(0), source.Plane(1), source.Stride(1), source.Plane(2),
                      source.Stride(2), static_cast<int>(source.width), static_cast<int>(source.height),
                      target.Plane(0), target.Stride(0), target.Plane(1), target.Stride(1), target.Plane(2),
                      target.Stride(2), static_cast<int>(width), static_cast<int>(height), libyuv::kFilterBilinear);
    return target;
}

inline std::shared_ptr<pipeline::Payload> MakeFrame(const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                                                    const I420Picture& picture, uint64_t ssrc,
                                                    int64_t durationMicroseconds = 33333, int64_t timeStamp = 0,
                                                    pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kI420) {
    // The buffer gets its own copy of the samples, so the picture may go away once the payload is
    // made. `protocol` only labels the payload; the bytes remain I420 whatever is passed.
    auto buffer =
        bufferFactory->CreateBuffer(picture.bytes.size(), bufferFactory->CalculateBufferCapacity(picture.bytes.size()));
    std::memcpy(buffer->GetDirectPointer()->GetPointer(), picture.bytes.data(), picture.bytes.size());
    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = {picture.width, picture.height};
    info.storageDimensions = {picture.width, picture.height};
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(protocol)
        .WithMediaData(buffer)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(ssrc))
        .WithDuration(std::chrono::microseconds(durationMicroseconds))
        .WithTimeStamp(std::chrono::microseconds(timeStamp))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

// The payload's bytes as a picture of its display size.
inline I420Picture PictureOf(const std::shared_ptr<pipeline::Payload>& payload) {
    const auto& dimensions = payload->GetPayloadInfo().GetVideoInfo().displayDimensions;
    I420Picture picture{dimensions.width, dimensions.height, std::vector<uint8_t>(payload->GetMediaData()->GetSize())};
    uint8_t* to = picture.bytes.data();
    // Appends each piece the buffer hands over. `to` is captured by reference so that the write
    // position carries over from one piece to the next.
    payload->GetMediaData()->Visit([&to](const uint8_t* data, size_t length) {
        std::memcpy(to, data, length);
        to += length;
    });
    return picture;
}

// PSNR in dB of the region of `composed` at (x, y) against `expected`, over all three planes; x and y
// even. 99 for identical regions.
inline double RegionPsnr(const I420Picture& composed, const I420Picture& expected, uint64_t x, uint64_t y) {
    double squared = 0;
    uint64_t count = 0;
    for (int plane = 0; plane < 3; ++plane) {
        // Halves the position for the chroma planes, which is why x and y must be even: an x of 3
        // would become 1, the chroma sample that belongs to luma columns 2 and 3.
        const uint64_t shift = plane == 0 ? 0 : 1;
        const uint64_t width = plane == 0 ? expected.width : expected.ChromaWidth();
        const uint64_t height = plane == 0 ? expected.height : expected.ChromaHeight();
        for (uint64_t row = 0; row < height; ++row) {
            for (uint64_t column = 0; column < width; ++column) {
                const double d = static_cast<double>(composed.At(plane, (x >> shift) + column, (y >> shift) + row)) -
                                 static_cast<double>(expected.At(plane, column, row));
                squared += d * d;
                ++count;
            }
        }
    }
    // Avoids a division by zero in the formula below. An empty region also ends up here, with a
    // count of 0.
    if (squared == 0) {
        return 99.0;
    }
    // The mean squared error covers all samples together, so luma weighs four times as much as
    // either chroma plane. A difference of 1 in every sample gives 10 * log10(65025), about 48.1
    // dB.
    return 10.0 * std::log10(255.0 * 255.0 / (squared / static_cast<double>(count)));
}

}  // namespace test
}  // namespace video
}  // namespace media
}  // namespace tavrin
