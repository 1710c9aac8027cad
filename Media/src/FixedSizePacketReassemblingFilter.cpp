#include "FixedSizePacketReassemblingFilter.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <algorithm>
#include <ostream>

namespace tavrin {
namespace media {

FixedSizePacketReassemblingFilter::FixedSizePacketReassemblingFilter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory, uint64_t outputPacketSize,
    pipeline::MediaType outputMediaType, pipeline::MediaProtocol outputMediaProtocol)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      outputPacketSize_(outputPacketSize),
      outputMediaType_(outputMediaType),
      outputMediaProtocol_(outputMediaProtocol) {
    TAVRIN_CHECK(outputPacketSize_ > 0, "outputPacketSize [" << outputPacketSize_ << "] should be positive");
}

void FixedSizePacketReassemblingFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                    const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    lastInputPayload_ = payload;
    const auto& data = payload->GetMediaData();
    const size_t total = data->GetSize();
    size_t offset = 0;
    while (offset < total) {
        const size_t room =
            static_cast<size_t>(outputPacketSize_) - (reassemblyBuffer_ ? reassemblyBuffer_->GetSize() : 0);
        const size_t left = total - offset;
        const size_t n = std::min(room, left);
        // Only the last packet completed from an input that ends a segment says so: the packets before it
        // carry none of that end.
        endsInput_ = total - offset - n < outputPacketSize_;
        if (left < room) {
            AddToReassemblyBuffer(memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, offset, n));
        } else if (reassemblyBuffer_) {
            AddToReassemblyBuffer(memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, offset, n));
            SendAndEraseReassemblyBuffer(sink);
        } else {
            // A whole packet inside this input goes on as a slice of it, not copied.
            sink(BuildPayload(data->Slice(offset, n)));
        }
        offset += n;
    }
}

void FixedSizePacketReassemblingFilter::AddToReassemblyBuffer(
    const std::shared_ptr<const memory::DirectPointer>& piece) {
    if (!reassemblyBuffer_) {
        reassemblyBuffer_ = bufferFactory_->CreateBuffer(0, static_cast<size_t>(outputPacketSize_));
    }
    const size_t size = reassemblyBuffer_->GetSize();
    const size_t room = static_cast<size_t>(outputPacketSize_) - size;
    if (piece->GetLength() > room) {
        TAVRIN_DEBUG_ASSERT(false, "Skipping appending a buffer because its size ["
                                       << piece->GetLength()
                                       << "] should not be bigger than reassembly buffer remaining capacity [" << room
                                       << "]");
        return;
    }
    if (piece->GetLength() == 0) {
        return;
    }
    reassemblyBuffer_->CopyDataToBuffer(size, piece->GetPointer(), piece->GetLength());
    reassemblyBuffer_->SetSize(size + piece->GetLength());
}

void FixedSizePacketReassemblingFilter::SendAndEraseReassemblyBuffer(const pipeline::SharedPayloadSinkHandler& sink) {
    if (!reassemblyBuffer_) {
        TAVRIN_DEBUG_ASSERT(false, "Skipping sending reassemblyBuffer_ because it should not be empty");
        return;
    }
    if (reassemblyBuffer_->GetSize() != outputPacketSize_) {
        TAVRIN_DEBUG_ASSERT(false, "Skipping sending reassemblyBuffer_ because its size ["
                                       << reassemblyBuffer_->GetSize() << "] is not equal outputPacketSize_ ["
                                       << outputPacketSize_ << "]");
        return;
    }
    // A sent buffer is never written again: the next piece starts a new one.
    const std::shared_ptr<const memory::IBuffer> packet = std::move(reassemblyBuffer_);
    reassemblyBuffer_.reset();
    sink(BuildPayload(packet));
}

std::shared_ptr<pipeline::Payload> FixedSizePacketReassemblingFilter::BuildPayload(
    const std::shared_ptr<const memory::IBuffer>& buffer) {
    TAVRIN_CHECK(lastInputPayload_ != nullptr, "lastInputPayload_ should be set");
    pipeline::PayloadBuilder builder(lastInputPayload_);
    builder.WithMediaData(buffer)
        .WithMediaType(outputMediaType_)
        .WithMediaProtocol(outputMediaProtocol_)
        .WithSequenceNumber(sequenceNumber_++);
    if (!endsInput_ && lastInputPayload_->GetExtendedMarker() == pipeline::ExtendedMediaMarker::kLastPacketInSegment) {
        builder.WithExtendedMarker(pipeline::ExtendedMediaMarker::kNone);
    }
    return builder.BuildPayloadWithMoving();
}

void FixedSizePacketReassemblingFilter::Print(std::ostream* stream) const {
    *stream << "FixedSizePacketReassemblingFilter[outputPacketSize=" << outputPacketSize_
            << ", outputMediaType=" << outputMediaType_ << ", outputMediaProtocol=" << outputMediaProtocol_ << "]";
}

}  // namespace media
}  // namespace tavrin
