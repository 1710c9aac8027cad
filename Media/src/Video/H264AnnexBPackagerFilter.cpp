#include "Media/Video/H264AnnexBPackagerFilter.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <ostream>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

std::shared_ptr<memory::Buffer> MakeStartCode(const memory::BufferFactory& factory) {
    auto startCode = factory.CreateBuffer(4, factory.CalculateBufferCapacity(4));
    const uint8_t bytes[4] = {0x00, 0x00, 0x00, 0x01};
    for (size_t i = 0; i < 4; ++i) {
        startCode->SetBytesAsIntegralType<uint8_t>(i, bytes[i]);
    }
    startCode->SetSize(4);
    return startCode;
}

}  // namespace

H264AnnexBPackagerFilter::H264AnnexBPackagerFilter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory)
    : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory), startCode_(MakeStartCode(*bufferFactory)) {}

void H264AnnexBPackagerFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                           const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo ||
        payload->GetMediaProtocol() != pipeline::MediaProtocol::kH264) {
        sink(payload);
        return;
    }
    const auto composite = bufferFactory_->CreateBuffer(
        std::vector<std::shared_ptr<const memory::IBuffer>>{startCode_, payload->GetMediaData()});
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaProtocol(pipeline::MediaProtocol::kH264AnnexB)
        .WithMediaData(std::shared_ptr<const memory::IBuffer>(
            std::make_shared<memory::Buffer2IBufferAdapter>(composite->AsBuffer2(bufferFactory_, true))));
    sink(builder.BuildPayloadWithMoving());
}

void H264AnnexBPackagerFilter::Print(std::ostream* stream) const {
    *stream << "H264AnnexBPackagerFilter[]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
