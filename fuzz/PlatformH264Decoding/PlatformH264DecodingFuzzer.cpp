// H.264 NAL units from remote peers reach the platform decoding strategy one per payload: its NAL
// walk, slice gathering, session rebuilds and picture copies must never throw or read outside a
// payload, and every picture it hands on must be a whole NV12 image of its own size.
//
// Input: records of a 16-bit big-endian length, one byte whose bit 0 marks the last NAL unit of a
// picture, then the NAL unit.
#include "Media/Video/Apple/AppleH264StrategyFactory.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/IH264VideoDecodingStrategy.h"
#include "Media/Video/YuvDimensions.h"
#include "Media/Video/YuvFrame.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace tavrin;

struct Fixture {
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<environment::TimeProvider> timeProvider = std::make_shared<environment::TimeProvider>();
    std::shared_ptr<logging::Logger> logger = std::make_shared<logging::Logger>("Fuzz", boost::none, false);
    std::shared_ptr<pipeline::ControlPacketFactory> controlPackets =
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, timeProvider);
};

std::shared_ptr<pipeline::Payload> Make(const Fixture& fixture, const uint8_t* data, size_t size,
                                        uint64_t sequenceNumber, bool marker) {
    // An exact-size copy, so that a read past the payload is caught by the sanitizer.
    auto buffer = fixture.bufferFactory->CreateBuffer(size, size);
    if (size > 0) {
        std::memcpy(buffer->GetDirectPointer()->GetPointer(), data, size);
    }
    pipeline::PayloadBuilder builder;
    return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(buffer))
        .WithMediaType(pipeline::MediaType::kVideo)
        .WithMediaProtocol(pipeline::MediaProtocol::kH264)
        .WithSequenceNumber(sequenceNumber)
        .WithMarker(marker ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone)
        .WithPayloadInfo(pipeline::PayloadInfo(pipeline::video::VideoPayloadInfo()))
        .BuildPayload();
}

void CheckOutput(const std::shared_ptr<pipeline::Payload>& payload) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        return;
    }
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kNv12) {
        std::abort();
    }
    const auto& info = payload->GetPayloadInfo().GetVideoInfo();
    const auto layout = media::video::YuvFrame::CalculateYuv420PlaneDimensions(
        pipeline::MediaProtocol::kNv12, static_cast<size_t>(info.displayDimensions.width),
        static_cast<size_t>(info.displayDimensions.height));
    const auto& data = payload->GetMediaData();
    if (info.displayDimensions.width == 0 || info.displayDimensions.height == 0 ||
        data->GetSize() != layout.totalSize) {
        std::abort();
    }
    data->GetUInt8(data->GetSize() - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Fixture fixture;
    try {
        auto parser = std::make_shared<media::video::H264BitStreamParser>(fixture.logger, nullptr, nullptr);
        const auto strategy = media::video::apple::AppleH264StrategyFactory().CreateDecoding(
            fixture.bufferFactory, fixture.payloadFactory, fixture.controlPackets, nullptr, fixture.timeProvider,
            fixture.logger, parser, false, static_cast<media::HardwareAcceleratedDecodingMode>(0));
        strategy->Initialize();
        uint64_t sequenceNumber = 0;
        size_t offset = 0;
        while (offset + 3 <= size) {
            const size_t length = std::min<size_t>(size - offset - 3, size_t(data[offset]) << 8 | data[offset + 1]);
            const bool marker = (data[offset + 2] & 1) != 0;
            strategy->DecodeFrame(Make(fixture, data + offset + 3, length, sequenceNumber++, marker), CheckOutput);
            offset += 3 + length;
        }
        strategy->Deinitialize();
    } catch (...) {
        std::abort();
    }
    return 0;
}
