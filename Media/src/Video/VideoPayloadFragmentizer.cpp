/*
 * Cuts an encoded frame into slices, puts the strategy's descriptor in front of each and sends the
 * pieces to the sink in order. The sequence counter lives across calls, while payloads of other
 * types keep their own numbers. An empty frame produces no payload at all.
 */
#include "VideoPayloadFragmentizer.h"

#include "Common/System/Checks.h"
#include "Pipeline/PayloadBuilder.h"

#include <ostream>
#include <vector>

namespace tavrin {
namespace media {
namespace video {

void VideoPayloadFragmentizer::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                           const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kVideo ||
        payload->GetMediaProtocol() != strategy_->GetMediaProtocol()) {
        sink(payload);
        return;
    }
    const auto& frame = payload->GetMediaData();
    const size_t frameSize = frame->GetSize();
    size_t offset = 0;
    while (offset < frameSize) {
        const bool first = offset == 0;
        const size_t left = frameSize - offset;
        const std::shared_ptr<const memory::IBuffer>* descriptor = &strategy_->GetPayloadDescriptor(first, true);
        size_t length = left;
        // The rest is first tried as the final piece. With descriptors of 1 byte, a frame of 2500
        // bytes is cut into 1049, 1049 and 402 bytes, and a rest of exactly 1049 still fits.
        bool last = (*descriptor)->GetSize() + left < kMaximumPayloadSize + 1;
        if (!last) {
            descriptor = &strategy_->GetPayloadDescriptor(first, false);
            const size_t descriptorSize = (*descriptor)->GetSize();
            // Leaves room for at least one frame byte, without which the offset would not advance
            // and the loop would not end.
            TAVRIN_CHECK_FORMAT(descriptorSize < kMaximumPayloadSize,
                                "Payload header size [%zu] reached maximum packet size [%zu]", descriptorSize,
                                kMaximumPayloadSize);
            length = kMaximumPayloadSize - descriptorSize;
        }
        auto data = bufferFactory_->CreateBuffer(
            std::vector<std::shared_ptr<const memory::IBuffer>>{*descriptor, frame->Slice(offset, length)});
        pipeline::PayloadBuilder builder(payload);
        builder.WithMediaData(std::move(data))
            .WithSequenceNumber(nextSequenceNumber_++)
            .WithMarker(last ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone);
        sink(builder.BuildPayloadWithMoving());
        offset += length;
    }
}

void VideoPayloadFragmentizer::Print(std::ostream* stream) const {
    *stream << "VideoPayloadFragmentizer[" << strategy_->GetMediaProtocol() << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
