#include "Media/Video/H264PayloadFragmentizer.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <ostream>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr uint8_t kFuAType = 28;

}  // namespace

H264PayloadFragmentizer::H264PayloadFragmentizer(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                                 const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : payloadFactory_(payloadFactory), bufferFactory_(bufferFactory) {}

void H264PayloadFragmentizer::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                          const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo || payload->GetMediaProtocol() != kMediaProtocol) {
        sink(payload);
        return;
    }
    const auto& nalUnit = payload->GetMediaData();
    const size_t size = nalUnit->GetSize();
    if (size <= kMaximumPacketSize) {
        pipeline::PayloadBuilder builder(payload);
        builder.WithSequenceNumber(nextSequenceNumber_++);
        sink(builder.BuildPayloadWithMoving());
        return;
    }

    const uint8_t header = nalUnit->GetUInt8(0);
    const bool lastInFrame = payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
    size_t offset = 1;
    while (offset < size) {
        const bool isStart = offset == 1;
        const size_t left = size - offset;
        std::shared_ptr<memory::Buffer> prefix = GetPayloadHeader(header, isStart, true);
        size_t length = left;
        pipeline::MediaMarker marker =
            lastInFrame ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone;
        if (prefix->GetSize() + left >= kMaximumPacketSize + 1) {
            prefix = GetPayloadHeader(header, isStart, false);
            TAVRIN_CHECK_FORMAT(prefix->GetSize() < kMaximumPacketSize,
                                "Payload header size [%zu] reached maximum packet size [%zu]", prefix->GetSize(),
                                kMaximumPacketSize);
            length = kMaximumPacketSize - prefix->GetSize();
            marker = pipeline::MediaMarker::kNone;
        }
        std::vector<std::shared_ptr<const memory::IBuffer>> parts{prefix, nalUnit->Slice(offset, length)};
        pipeline::PayloadBuilder builder(payload);
        builder.WithMediaData(bufferFactory_->CreateBuffer(std::move(parts)))
            .WithMarker(marker)
            .WithSequenceNumber(nextSequenceNumber_++);
        sink(builder.BuildPayloadWithMoving());
        offset += length;
    }
}

std::shared_ptr<memory::Buffer> H264PayloadFragmentizer::GetPayloadHeader(uint8_t nalHeader, bool isStart,
                                                                          bool isEnd) const {
    auto header = bufferFactory_->CreateBuffer(2, bufferFactory_->CalculateBufferCapacity(2));
    header->SetBytesAsIntegralType<uint8_t>(0, static_cast<uint8_t>((nalHeader & 0x60) | kFuAType));
    header->SetBytesAsIntegralType<uint8_t>(
        1, static_cast<uint8_t>((isStart ? 0x80 : 0) | (isEnd ? 0x40 : 0) | (nalHeader & 0x1F)));
    return header;
}

void H264PayloadFragmentizer::Print(std::ostream* stream) const {
    *stream << "H264PayloadFragmentizer[" << kMediaProtocol << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
