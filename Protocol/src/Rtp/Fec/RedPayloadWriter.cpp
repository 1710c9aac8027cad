/*
 * Converts payloads to one-block RED and back by inserting or removing the single byte behind the
 * header extension and setting the RTP payload type to match. The Write methods return a payload
 * built through WithData, while TryRewriteToEncodedMediaPayload changes the given one, shifting
 * bytes where they lie if it can. Inserted header bytes come from a table that the constructor
 * fills once.
 */
#include "Rtp/Fec/RedPayloadWriter.h"

#include "Common/Memory/Buffer2View.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"

#include <atomic>
#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

namespace {

constexpr size_t kByteValues = 256;

// An empty range yields a default buffer, so callers can pass cuts at either end of the data
// without testing for them.
memory::Buffer2 Slice(const memory::Buffer2& buffer, size_t offset, size_t size) {
    if (size == 0) {
        return memory::Buffer2();
    }
    return memory::Buffer2(memory::Buffer2View<const uint8_t*>(buffer, offset, size));
}

// Entry n holds the byte n, so a block header can be taken from here instead of allocating a
// one-byte buffer per packet.
memory::Buffer2 CreateBlockHeaders(const memory::BufferFactory& factory) {
    memory::Buffer2 table = factory.CreateBuffer2ForOverwrite(kByteValues, kByteValues);
    uint8_t* bytes = table.GetFragment(0).GetBytes();
    for (size_t value = 0; value < kByteValues; ++value) {
        bytes[value] = static_cast<uint8_t>(value);
    }
    return table;
}

// The byte at `position` taken out where the bytes lie, those before it moving up by one, so that
// the data stays one fragment: only for a one-fragment buffer whose block nothing else holds.
bool TryRemoveByteInPlace(const memory::Buffer2& buffer, size_t position, memory::Buffer2* removed) {
    const memory::BufferFragment& fragment = buffer.GetFragment(0);
    // A second fragment, a position outside the first one, or another holder of the block each
    // rule this out, and nothing has been changed by then.
    if (!fragment.IsInUse() || buffer.GetFragment(1).IsInUse() || position >= fragment.size ||
        fragment.data.use_count() != 1) {
        return false;
    }
    // Pairs with the release of the last other holder's reference.
    std::atomic_thread_fence(std::memory_order_acquire);
    uint8_t* const bytes = fragment.GetBytes();
    // The bytes before the position are moved because they are just the header extension, normally
    // far fewer than the media behind it. For position 8 in 100 bytes, bytes 0 to 7 go to 1 to 8,
    // and the result starts one byte later with 99 bytes. The old buffer's contents are spoiled by
    // this, so the caller has to replace it with the result.
    std::memmove(bytes + 1, bytes, position);
    *removed = memory::Buffer2(
        memory::BufferFragment(fragment.data, fragment.capacity, fragment.size - 1, fragment.offset + 1));
    return true;
}

}  // namespace

// The table is built from the member, not the parameter, which has been moved from; bufferFactory_
// must therefore be declared before blockHeaders_.
RedPayloadWriter::RedPayloadWriter(std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : bufferFactory_(std::move(bufferFactory)), blockHeaders_(CreateBlockHeaders(*bufferFactory_)) {}

// A one-byte window on the shared table: for 96 the offset is 96 and the capacity 97, ending right
// behind that byte. Payloads share these bytes, so they must not be written to.
memory::Buffer2 RedPayloadWriter::BlockHeader(uint8_t value) const {
    const memory::BufferFragment& table = blockHeaders_.GetFragment(0);
    return memory::Buffer2(memory::BufferFragment(table.data, size_t{value} + 1, 1, value));
}

// Joins the data before and after the position: removing byte 8 of 100 joins 8 bytes with 91.
memory::Buffer2 RedPayloadWriter::RemoveRedSubtypeFromBuffer(const memory::Buffer2& buffer, size_t position) const {
    const size_t size = buffer.GetTotalSize();
    // No byte stands at the position, so the data is handed back whole.
    if (position >= size) {
        return buffer.CreateShallowCopy();
    }
    return memory::Buffer2::CompositeWithMove(true, bufferFactory_, Slice(buffer, 0, position),
                                              Slice(buffer, position + 1, size - position - 1));
}

std::shared_ptr<pipeline::Payload> RedPayloadWriter::WithData(const std::shared_ptr<pipeline::Payload>& payload,
                                                              memory::Buffer2&& data, uint8_t type) const {
    // Copied so that the type can change while the other RTP fields, such as the extension size,
    // carry over.
    pipeline::rtp::RtpPayloadInfo info = payload->GetPayloadInfo().GetRtpInfo();
    info.type = type;
    pipeline::PayloadBuilder builder;
    builder.WithPayload(payload, std::move(data))
        .WithPayloadInfo(pipeline::PayloadInfo(info, payload->GetPayloadInfo().GetMediaType()));
    return builder.BuildPayloadWithMoving();
}

// Also accepts a payload that is already RED and then replaces its block header. With an 8-byte
// extension, 100 bytes of plain media become 8 + 1 + 92 = 101, while 100 bytes of RED stay 8 + 1 +
// 91 = 100.
std::shared_ptr<pipeline::Payload> RedPayloadWriter::WriteToRedPayload(
    const RedPayload& redPayload, const std::shared_ptr<pipeline::Payload>& payload) const {
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    const memory::Buffer2& data = payload->GetBuffer2();
    const size_t size = data.GetTotalSize();
    // Capped so that an extension size beyond the data cannot push the slices out of range.
    const size_t cut = std::min<size_t>(info.extensionHeaderSize, size);
    // An old block header right behind the extension is left out.
    const size_t rest = info.type == redPayload.redPacketType && cut < size ? cut + 1 : cut;
    memory::Buffer2 composed = memory::Buffer2::CompositeWithMove(true, bufferFactory_, Slice(data, 0, cut),
                                                                  BlockHeader(redPayload.encodedMediaPacketType),
                                                                  Slice(data, rest, size - rest));
    return WithData(payload, std::move(composed), redPayload.redPacketType);
}

std::shared_ptr<pipeline::Payload> RedPayloadWriter::WriteToEncodedMediaPayload(
    const RedPayload& redPayload, const std::shared_ptr<pipeline::Payload>& payload) const {
    const pipeline::rtp::RtpPayloadInfo& info = payload->GetPayloadInfo().GetRtpInfo();
    // A payload of another type has no block header to lose; its data stays complete, but its type
    // is still set below.
    memory::Buffer2 data = info.type == redPayload.redPacketType
                               ? RemoveRedSubtypeFromBuffer(payload->GetBuffer2(), info.extensionHeaderSize)
                               : payload->GetBuffer2().CreateShallowCopy();
    return WithData(payload, std::move(data), redPayload.encodedMediaPacketType);
}

// On false the payload is unchanged, and the caller can fall back on WriteToEncodedMediaPayload.
bool RedPayloadWriter::TryRewriteToEncodedMediaPayload(const RedPayload& redPayload,
                                                       const std::shared_ptr<pipeline::Payload>& payload) const {
    if (!pipeline::PayloadRewriter::CanRewrite(payload)) {
        return false;
    }
    pipeline::rtp::RtpPayloadInfo info = payload->GetPayloadInfo().GetRtpInfo();
    pipeline::PayloadRewriter rewriter(payload);
    if (info.type == redPayload.redPacketType) {
        memory::Buffer2 data;
        // The in-place removal keeps the data in one fragment; where it is refused, the data is
        // joined from two slices instead.
        if (!TryRemoveByteInPlace(payload->GetBuffer2(), info.extensionHeaderSize, &data)) {
            data = RemoveRedSubtypeFromBuffer(payload->GetBuffer2(), info.extensionHeaderSize);
        }
        rewriter.WithMediaData(std::move(data));
    }
    info.type = redPayload.encodedMediaPacketType;
    rewriter.WithPayloadInfo(pipeline::PayloadInfo(info, payload->GetPayloadInfo().GetMediaType()));
    return true;
}

// Replaces the container's payload and passes its other contents on.
pipeline::PayloadContainer RedPayloadWriter::WriteToEncodedMediaPayload(const RedPayload& redPayload,
                                                                        pipeline::PayloadContainer&& container) const {
    container.payload = WriteToEncodedMediaPayload(redPayload, container.payload);
    return std::move(container);
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
