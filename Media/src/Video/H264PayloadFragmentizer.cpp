/*
 * Splits video NAL units that are too big for one packet into FU-A fragments and numbers the
 * packets it sends on. Payloads of another media type or protocol go straight to the sink and take
 * no number. A unit that fits keeps its bytes and gets the next sequence number; a larger one is
 * cut in a loop, where each piece is a slice of the unit behind a two-byte header taken from a
 * cache. Small units and fragments draw on the same counter, so their numbers run on in the order
 * in which the sink sees them.
 */
#include "Media/Video/H264PayloadFragmentizer.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"

#include <ostream>

namespace tavrin {
namespace media {
namespace video {
namespace {

// The NAL unit type that marks an FU-A packet. It replaces the unit's own type in the first byte,
// and the own type moves to the second.
constexpr uint8_t kFuAType = 28;
constexpr size_t kFuHeaderSize = 2;
static_assert(kFuHeaderSize < H264PayloadFragmentizer::kMaximumPacketSize,
              "a fragment must carry some of its NAL unit");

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
    // A unit handed over reaches the stages after this one as it is, and so do its fragments.
    const bool handedOver = pipeline::PayloadRewriter::CanRewrite(payload);
    if (size <= kMaximumPacketSize) {
        // A payload that can be rewritten takes the number in place. Otherwise the number goes
        // onto a payload built from it, and the one passed in is left alone.
        if (handedOver) {
            pipeline::PayloadRewriter(payload).WithSequenceNumber(nextSequenceNumber_++);
            sink(payload);
            return;
        }
        pipeline::PayloadBuilder builder(payload);
        builder.WithSequenceNumber(nextSequenceNumber_++);
        sink(builder.BuildPayloadWithMoving());
        return;
    }

    const uint8_t header = nalUnit->GetUInt8(0);
    const bool lastInFrame = payload->GetMarker() == pipeline::MediaMarker::kLastPacketInFrame;
    // Byte 0 is the NAL header, which is not sent as data: its bits travel in the two header bytes
    // of the fragments. This offset also marks the first fragment, as later ones start further on.
    size_t offset = 1;
    while (offset < size) {
        const bool isStart = offset == 1;
        // A unit reaches this loop only when it is over the limit, so it gives at least two
        // fragments and none is both start and end. One byte over a limit of M leaves M bytes
        // after the header: the first fragment takes M - 2 of them and the second the last 2.
        const size_t left = size - offset;
        // The FU indicator and header take two bytes whatever the flags.
        const bool isEnd = kFuHeaderSize + left <= kMaximumPacketSize;
        const size_t length = isEnd ? left : kMaximumPacketSize - kFuHeaderSize;
        // The end of the frame is marked on the last fragment alone; on an earlier one it would
        // announce the end while data of the unit is still to come.
        const pipeline::MediaMarker marker =
            isEnd && lastInFrame ? pipeline::MediaMarker::kLastPacketInFrame : pipeline::MediaMarker::kNone;
        pipeline::PayloadBuilder builder(payload);
        builder
            .WithMediaData(bufferFactory_->CreateBuffer(GetSharedPayloadHeader(header, isStart, isEnd),
                                                        nalUnit->Slice(offset, length)))
            .WithMarker(marker)
            .WithSequenceNumber(nextSequenceNumber_++);
        const auto fragment = builder.BuildPayloadWithMoving();
        if (handedOver) {
            pipeline::PayloadRewriter::HandOver(fragment);
        }
        sink(fragment);
        offset += length;
    }
}

// Builds the header on first use and returns the cached one after that. The index packs 2, 5, 1
// and 1 bits, so it runs from 0 to 511: header 0x65 on a start fragment gives 3 << 7 | 5 << 2 | 2
// = 406. The result refers to a slot of the cache, and equal arguments give the same buffer.
const std::shared_ptr<const memory::IBuffer>& H264PayloadFragmentizer::GetSharedPayloadHeader(uint8_t nalHeader,
                                                                                              bool isStart,
                                                                                              bool isEnd) {
    // nal_ref_idc, the type and the two flags: every header a stream can need, each made once.
    const size_t index = static_cast<size_t>((nalHeader & 0x60) >> 5) << 7 |
                         static_cast<size_t>(nalHeader & 0x1F) << 2 | (isStart ? 2u : 0u) | (isEnd ? 1u : 0u);
    auto& cached = payloadHeaders_[index];
    if (cached == nullptr) {
        cached = GetPayloadHeader(nalHeader, isStart, isEnd);
    }
    return cached;
}

std::shared_ptr<memory::Buffer> H264PayloadFragmentizer::GetPayloadHeader(uint8_t nalHeader, bool isStart,
                                                                          bool isEnd) const {
    auto header = bufferFactory_->CreateBuffer(2, bufferFactory_->CalculateBufferCapacity(2));
    // For a NAL header of 0x65 the first byte is 0x60 | 28 = 0x7C, and the second is 0x85 on the
    // start fragment, 0x05 in the middle and 0x45 at the end.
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
