/*
 * Swaps the block at the front of a payload's data and keeps its recorded size in step.
 * WithPayload splits off the old block and parks the remaining bytes in media_, an extension step
 * puts the new block before them, and TryBuildPayload joins the result with the copied fields. A
 * failing step only sets hasFailed_, so a chain of calls can run to its end and the caller has a
 * single result to check.
 */
#include "Rtp/Parsing/ExtendedPayloadBuilder.h"

#include "Common/System/Checks.h"

#include <cstring>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

ExtendedPayloadBuilder::ExtendedPayloadBuilder(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                               const RtpHeaderExtensionWriter& writer,
                                               const memory::RecyclingBufferPool* blocks)
    : bufferFactory_(std::move(bufferFactory)), headerExtensionWriter_(writer), blocks_(blocks) {}

ExtendedPayloadBuilder& ExtendedPayloadBuilder::WithPayload(const std::shared_ptr<const pipeline::Payload>& payload) {
    // The fields only (no data of either kind): the data moves into the payload at the build.
    payloadBuilder_.WithPayload(payload, std::shared_ptr<const memory::IBuffer>());
    // Still carries the old extensionHeaderSize, which marks the split below. An extension step
    // has to follow, even to remove the block, or the built payload would count bytes that media_
    // no longer holds.
    rtpPayloadInfo_ = payload->GetPayloadInfo().GetRtpInfo();
    mediaType_ = payload->GetMediaType();
    const memory::Buffer2& data = payload->GetBuffer2();
    const size_t extensionSize = rtpPayloadInfo_.extensionHeaderSize;
    // Without this test the subtraction below would wrap to a huge size.
    if (data.GetTotalSize() < extensionSize) {
        TAVRIN_DEBUG_ASSERT(false, "Data Buffer2 size [" << data.GetTotalSize()
                                                         << "] is less than the length of header extension ["
                                                         << extensionSize << "]");
        hasFailed_ = true;
        return *this;
    }
    const memory::Buffer2View<const uint8_t*> rest(data, extensionSize, data.GetTotalSize() - extensionSize);
    // If the block was all the data, media_ stays an empty buffer.
    if (rest.GetSize() != 0) {
        media_ = memory::Buffer2(rest);
    }
    return *this;
}

ExtendedPayloadBuilder& ExtendedPayloadBuilder::WithHeaderExtension(const RtpHeaderExtension& extension) {
    // WithPayload has already cut the old block off, so removal only needs the size set to 0.
    if (extension.elements.IsEmpty() && extension.GetRawTailLength() == 0) {
        rtpPayloadInfo_.extensionHeaderSize = 0;
        return *this;
    }
    const size_t size = extension.GetBlockLength();
    memory::Buffer2 block = CreateBlock(*bufferFactory_, blocks_, size);
    const size_t written = headerExtensionWriter_.AddToBuffer(extension, memory::Buffer2View<uint8_t*>(block), 0);
    // The writer has to fill the block exactly, since the size recorded for it is also where the
    // media is taken to begin.
    if (written != size) {
        hasFailed_ = true;
        return *this;
    }
    SetBlock(std::move(block), written);
    return *this;
}

ExtendedPayloadBuilder& ExtendedPayloadBuilder::WithHeaderExtensionBlock(const uint8_t* bytes, size_t length) {
    if (length == 0) {
        rtpPayloadInfo_.extensionHeaderSize = 0;
        return *this;
    }
    memory::Buffer2 block = CreateBlock(*bufferFactory_, blocks_, length);
    // Copies into the first fragment alone, so CreateBlock must return a block whose first
    // fragment has room for the whole length.
    std::memcpy(block.GetFragment(0).GetBytes(), bytes, length);
    SetBlock(std::move(block), length);
    return *this;
}

memory::Buffer2 ExtendedPayloadBuilder::CreateBlock(const memory::BufferFactory& bufferFactory,
                                                    const memory::RecyclingBufferPool* blocks, size_t size) {
    return blocks != nullptr && size <= blocks->GetCapacity()
               ? blocks->CreateBuffer2(size)
               : bufferFactory.CreateBuffer2ForOverwrite(size, bufferFactory.CalculateBufferCapacity(size));
}

void ExtendedPayloadBuilder::SetBlock(memory::Buffer2&& block, size_t size) {
    // Puts the new block in front of the parked bytes. For 100 bytes of data with an old block of
    // 12 and a new one of 20, media_ goes from 88 to 108 bytes and the recorded size becomes 20.
    media_ = bufferFactory_->CreateBuffer2(std::move(block), std::move(media_));
    rtpPayloadInfo_.extensionHeaderSize = static_cast<uint32_t>(size);
}

bool ExtendedPayloadBuilder::TryBuildPayload(std::shared_ptr<pipeline::Payload>* payload) {
    if (hasFailed_) {
        return false;
    }
    // Set last, because the size is final only after the extension step.
    payloadBuilder_.WithPayloadInfo(pipeline::PayloadInfo(rtpPayloadInfo_, mediaType_));
    *payload = payloadBuilder_.BuildPayloadWithMoving(std::move(media_));
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
