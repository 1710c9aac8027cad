#include "Media/Video/H264AccessUnitDelimiterInserterFilter.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

constexpr uint8_t kAccessUnitDelimiterType = 9;
// primary_pic_type 7 (any slice type), then the RBSP stop bit.
constexpr uint8_t kAnyPrimaryPictureType = 0xF0;

}  // namespace

void H264AccessUnitDelimiterInserterFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                        const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kH264) {
        sink(payload);
        return;
    }
    auto info = payload->GetPayloadInfo().GetVideoInfo();
    const auto marker = static_cast<uint8_t>(info.marker);
    const auto firstInAccessUnit = static_cast<uint8_t>(pipeline::video::VideoMediaMarker::kFirstPayloadInAccessUnit);
    if ((marker & firstInAccessUnit) == 0) {
        sink(payload);
        return;
    }
    const uint8_t header = payload->GetMediaData()->GetUInt8(0);
    auto delimiter = bufferFactory_->CreateBuffer(2, bufferFactory_->CalculateBufferCapacity(2));
    delimiter->SetBytesAsIntegralType<uint8_t>(0, static_cast<uint8_t>((header & 0x60) | kAccessUnitDelimiterType));
    delimiter->SetBytesAsIntegralType<uint8_t>(1, kAnyPrimaryPictureType);
    pipeline::PayloadBuilder delimiterBuilder;
    delimiterBuilder.WithPayload(payload, std::shared_ptr<const memory::IBuffer>(std::move(delimiter)));
    sink(delimiterBuilder.BuildPayloadWithMoving());

    info.marker = static_cast<pipeline::video::VideoMediaMarker>(marker & ~firstInAccessUnit);
    pipeline::PayloadBuilder nalUnitBuilder;
    nalUnitBuilder.WithPayload(payload).WithPayloadInfo(pipeline::PayloadInfo(info));
    sink(nalUnitBuilder.BuildPayloadWithMoving());
}

void H264AccessUnitDelimiterInserterFilter::Print(std::ostream* stream) const {
    *stream << "H264AccessUnitDelimiterInserterFilter";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
