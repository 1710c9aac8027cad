#include "Media/Video/H264AnnexBDepackagerFilter.h"

#include "Media/Video/H264AnnexBParsingIterator.h"
#include "Media/Video/H264AnnexBParsingIteratorFactory.h"

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

H264AnnexBDepackagerFilter::H264AnnexBDepackagerFilter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<const H264AnnexBParsingIteratorFactory>& iteratorFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      iteratorFactory_(iteratorFactory),
      logger_(logger) {}

void H264AnnexBDepackagerFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                             const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        if (payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
            pipeline::control::ControlPayloadType::kTimeStampSequenceStart) {
            ++sequenceNumber_;
        }
        sink(payload);
        return;
    }
    if (payload->GetMediaType() != pipeline::MediaType::kVideo ||
        payload->GetMediaProtocol() != pipeline::MediaProtocol::kH264AnnexB) {
        sink(payload);
        return;
    }
    Depackage(payload, sink);
}

void H264AnnexBDepackagerFilter::Depackage(pipeline::SharedPayloadFlow payload,
                                           const pipeline::SharedPayloadSinkHandler& sink) {
    if (!hasLastInput_ || payload->GetSequenceNumber() != lastInputSequenceNumber_ + 1) {
        ++sequenceNumber_;
    }
    hasLastInput_ = true;
    lastInputSequenceNumber_ = payload->GetSequenceNumber();

    const memory::Buffer2 bytes = payload->GetMediaData()->AsBuffer2(bufferFactory_, true);
    const auto iterator = iteratorFactory_->CreateIterator(memory::Buffer2View<const uint8_t*>(bytes));
    const bool lastInFrame = payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
    // The units of an access unit handed over go on handed over, along the road it would have taken.
    const bool handedOver = pipeline::PayloadRewriter::CanRewrite(payload);
    auto current = iterator->GetNext();
    while (current) {
        const auto next = iterator->GetNext();
        pipeline::PayloadBuilder builder(payload);
        builder.WithMediaProtocol(pipeline::MediaProtocol::kH264)
            .WithMediaData(
                memory::Buffer2IBufferAdapter::Create(memory::Buffer2(memory::Buffer2View<const uint8_t*>(*current))))
            .WithSequenceNumber(sequenceNumber_++);
        // The end of the frame moves to its last NAL unit.
        if (lastInFrame && next) {
            builder.WithMarker(pipeline::MediaMarker::kNone);
        }
        const auto unit = builder.BuildPayloadWithMoving();
        if (handedOver) {
            pipeline::PayloadRewriter::HandOver(unit);
        }
        sink(unit);
        current = next;
    }
}

void H264AnnexBDepackagerFilter::Print(std::ostream* stream) const {
    *stream << "H264AnnexBDepackagerFilter[sequenceNumber=[" << sequenceNumber_ << "]]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
