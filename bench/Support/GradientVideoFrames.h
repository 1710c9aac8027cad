/*
 * Generates deterministic raw video for benchmarks. Make fills one buffer per frame ahead of time,
 * and Frame wraps such a buffer in a payload with its number, time stamp and dimensions, so the
 * cost of drawing can be kept out of a measured loop. Both read the same fields, which should not
 * change between the two calls.
 */
#pragma once

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace bench {

// Raw 4:2:0 frames of a moving gradient, so encoders have motion to code; the chroma bytes are the same
// whether they are read as I420 planes or as NV12's interleaved plane.
struct GradientVideoFrames {
    uint32_t width = 1280;
    uint32_t height = 720;
    int frames = 30;
    // About 30 frames a second: the default 30 frames last 999990 us.
    int64_t frameDurationUs = 33333;
    uint32_t ssrc = 0x1234;
    pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kI420;

    std::vector<std::shared_ptr<memory::IBuffer>> Make(memory::BufferFactory& bufferFactory) const {
        std::vector<std::shared_ptr<memory::IBuffer>> buffers;
        const size_t luma = static_cast<size_t>(width) * height;
        for (int n = 0; n < frames; ++n) {
            // A full luma plane plus half as much chroma: 1280 x 720 gives 921600 + 460800 =
            // 1382400 bytes. The size suits even dimensions.
            auto buffer = bufferFactory.CreateBuffer(luma * 3 / 2, luma * 3 / 2);
            uint8_t* bytes = buffer->GetDirectPointer()->GetPointer();
            for (uint32_t y = 0; y < height; ++y) {
                for (uint32_t x = 0; x < width; ++x) {
                    // Each frame shifts the pattern by 4 columns and 2 rows: the value 4 ^ 2 = 6
                    // at column 4, row 2 of frame 0 is at column 0, row 0 of frame 1. The cast
                    // keeps the low byte.
                    bytes[y * width + x] = static_cast<uint8_t>((x + 4 * n) ^ (y + 2 * n));
                }
            }
            for (size_t i = luma; i < luma * 3 / 2; ++i) {
                // Chroma stays between 128 and 159 and moves one byte per frame.
                bytes[i] = static_cast<uint8_t>(128 + ((i + n) & 31));
            }
            buffers.push_back(std::move(buffer));
        }
        return buffers;
    }

    // The payload of frame `index`, over one of the buffers Make gave.
    std::shared_ptr<pipeline::Payload> Frame(const std::shared_ptr<memory::IBuffer>& data, int64_t index) const {
        // The index alone sets number and time, whichever buffer is passed, so a few buffers can
        // serve a longer run. Index 3 gets the time stamp 1000000 + 3 * 33333 = 1099999.
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = {width, height};
        info.storageDimensions = {width, height};
        info.frameNumber = index;
        return pipeline::PayloadBuilder()
            .WithMediaData(std::shared_ptr<const memory::IBuffer>(data))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(protocol)
            .WithSequenceNumber(static_cast<uint64_t>(index))
            .WithTimeStamp(pipeline::Payload::TimeStamp(1000000 + index * frameDurationUs))
            .WithDuration(pipeline::Payload::Duration(frameDurationUs))
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(ssrc))
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .BuildPayload();
    }
};

}  // namespace bench
}  // namespace tavrin
