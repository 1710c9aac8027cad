/*
 * Turns an RtpMessage, or a bare header with its sources, into packet bytes. TryWriteMessage does
 * the whole job: it checks the padding, writes header and extension into a new buffer, then joins
 * that with the message's other parts as shallow copies. The same result can be built in steps,
 * with CreateBufferWithHeader first, then AddPayloadToBuffer, then AddFooterToBuffer, the latter
 * two checking that the buffer has the length the step before should have left.
 */
#include "Rtp/Parsing/RtpMessageWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

namespace {

using memory::Buffer2;
using memory::Buffer2View;
using memory::Buffer2ViewAccessor;

constexpr size_t kMaximumHeaderLength = RtpHeader::kLength + 4 * RtpContributingSources::kMaximumCount;

}  // namespace

RtpMessageWriter::RtpMessageWriter(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                   RtpHeaderExtensionWriter extensionWriter)
    : bufferFactory_(std::move(bufferFactory)), extensionWriter_(extensionWriter) {}

// The caller must provide 12 bytes plus 4 for each source. The first byte is a parameter because
// callers compute its flags and source count; header.firstByte is not looked at here. Words go out
// high byte first: the shifts run 24, 16, 8, 0, so timestamp 0x01020304 becomes 01 02 03 04 at
// bytes 4 to 7.
void RtpMessageWriter::WriteFixedHeader(uint8_t* bytes, uint8_t firstByte, const RtpHeader& header,
                                        const RtpContributingSources& sources) {
    bytes[0] = firstByte;
    bytes[1] = header.secondByte;
    bytes[2] = static_cast<uint8_t>(header.sequenceNumber >> 8);
    bytes[3] = static_cast<uint8_t>(header.sequenceNumber);
    for (size_t index = 0; index < 4; ++index) {
        bytes[4 + index] = static_cast<uint8_t>(header.timestamp >> (24 - 8 * index));
        bytes[8 + index] = static_cast<uint8_t>(header.ssrc >> (24 - 8 * index));
    }
    uint8_t* word = bytes + RtpHeader::kLength;
    for (const uint32_t source : sources) {
        word[0] = static_cast<uint8_t>(source >> 24);
        word[1] = static_cast<uint8_t>(source >> 16);
        word[2] = static_cast<uint8_t>(source >> 8);
        word[3] = static_cast<uint8_t>(source);
        word += 4;
    }
}

// Only the two version bits are kept from the stored header; the rest follows what the message
// holds, so flags and content agree. Version 2 with padding, no extension and two sources gives
// 0x80 | 0x20 | 2 = 0xa2. In an encrypted message the padding is inside the payload and cannot be
// seen, so the header's flag is used.
uint8_t RtpMessageWriter::DeriveFirstByte(const RtpMessage& message) {
    const bool padding = message.IsEncrypted() ? message.header.HasPadding() : message.padding.GetTotalSize() != 0;
    return static_cast<uint8_t>((message.header.firstByte & 0xc0) | (padding ? 0x20 : 0) |
                                (message.headerExtension ? 0x10 : 0) | message.contributingSources.GetCount());
}

bool RtpMessageWriter::IsPaddingValid(const RtpMessage& message) {
    const size_t size = message.padding.GetTotalSize();
    if (size == 0) {
        return true;
    }
    uint8_t count = 0;
    Buffer2ViewAccessor::ReadBytes(Buffer2View<const uint8_t*>(message.padding), &count, size - 1, 1);
    // The last padding byte has to equal the padding's size, as 4 does for four bytes, or a
    // receiver would cut at the wrong place. An encrypted message may carry no separate padding,
    // since TryWriteMessage would leave it out.
    if (message.IsEncrypted() || count != size) {
        TAVRIN_DEBUG_ASSERT(false, "Padding of [" << size << "] bytes ends in the count ["
                                                  << static_cast<uint32_t>(count) << "]"
                                                  << (message.IsEncrypted() ? " in an encrypted message" : ""));
        return false;
    }
    return true;
}

Buffer2 RtpMessageWriter::CreateBufferWithHeader(const RtpMessage& message) const {
    const size_t headerLength = message.GetHeaderLength();
    const size_t length = headerLength + message.GetExtensionLength();
    Buffer2 buffer = bufferFactory_->CreateBuffer2ForOverwrite(length, bufferFactory_->CalculateBufferCapacity(length));
    WriteFixedHeader(buffer.GetFragment(0).GetBytes(), DeriveFirstByte(message), message.header,
                     message.contributingSources);
    // An empty buffer reports that the extension could not be written. It cannot be mistaken for a
    // result, because a written header has at least 12 bytes.
    if (message.headerExtension &&
        extensionWriter_.AddToBuffer(*message.headerExtension, Buffer2View<uint8_t*>(buffer), headerLength) == 0) {
        return Buffer2();
    }
    return buffer;
}

// Keeps the version, padding and extension bits of the first byte and replaces the source count:
// 0x90 with three sources becomes 0x93. No extension is written, so a caller who sets that bit
// must add the block itself.
Buffer2 RtpMessageWriter::CreateBufferWithHeader(const RtpHeader& header, const RtpContributingSources& sources) const {
    const size_t length = RtpHeader::kLength + sources.GetLength();
    Buffer2 buffer = bufferFactory_->CreateBuffer2ForOverwrite(length, bufferFactory_->CalculateBufferCapacity(length));
    WriteFixedHeader(buffer.GetFragment(0).GetBytes(),
                     static_cast<uint8_t>((header.firstByte & 0xf0) | sources.GetCount()), header, sources);
    return buffer;
}

size_t RtpMessageWriter::WriteHeaderToBuffer(const Buffer2View<uint8_t*>& view, const RtpHeader& header,
                                             const RtpContributingSources& sources) const {
    const size_t length = RtpHeader::kLength + sources.GetLength();
    if (view.GetSize() < length) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Buffer size [" << view.GetSize() << "] is less than the header length [" << length << "]");
        return 0;
    }
    // The header is composed on the stack and then copied, because the view may be split over
    // fragments while WriteFixedHeader needs contiguous bytes.
    uint8_t bytes[kMaximumHeaderLength];
    WriteFixedHeader(bytes, static_cast<uint8_t>((header.firstByte & 0xf0) | sources.GetCount()), header, sources);
    Buffer2ViewAccessor::WriteBytes(view, 0, bytes, length);
    return length;
}

Buffer2 RtpMessageWriter::AddPayloadToBuffer(const RtpMessage& message, Buffer2&& payload, Buffer2&& headerPart) const {
    const size_t expected = message.GetHeaderLength() + message.GetExtensionLength();
    TAVRIN_CHECK(headerPart.GetTotalSize() == expected,
                 "The length [" << headerPart.GetTotalSize()
                                << "] of the buffer to be added to does not have the expected length[" << expected
                                << "]");
    // The payload is the argument, not the message's own. Padding is appended only to a plain
    // message.
    if (message.IsEncrypted() || message.padding.GetTotalSize() == 0) {
        return bufferFactory_->CreateBuffer2(std::move(headerPart), std::move(payload));
    }
    return bufferFactory_->CreateBuffer2(std::move(headerPart), std::move(payload),
                                         message.padding.CreateShallowCopy());
}

Buffer2 RtpMessageWriter::AddFooterToBuffer(const RtpMessage& message, Buffer2&& packet) const {
    // The expected length counts the message's encryptedPayload, so that field must already be set
    // to match the payload in the packet.
    const size_t expected =
        message.GetHeaderLength() + message.GetExtensionLength() + message.encryptedPayload.GetTotalSize();
    TAVRIN_CHECK(packet.GetTotalSize() == expected,
                 "The length [" << packet.GetTotalSize()
                                << "] of the buffer to be added to does not have the expected length[" << expected
                                << "]");
    Buffer2 tag = message.authenticationTag ? message.authenticationTag->tag.CreateShallowCopy() : Buffer2();
    return bufferFactory_->CreateBuffer2(std::move(packet), message.mki.CreateShallowCopy(), std::move(tag));
}

bool RtpMessageWriter::TryWriteMessage(const RtpMessage& message, Buffer2* packet) const {
    // Both checks come before packet is assigned, so a failure leaves the caller's buffer as it
    // was.
    if (!IsPaddingValid(message)) {
        return false;
    }
    Buffer2 headerPart = CreateBufferWithHeader(message);
    if (headerPart.GetTotalSize() == 0) {
        return false;
    }
    // The order of payload, MKI and tag is the one RtpMessageReader cuts by. A missing tag is
    // joined as an empty buffer.
    if (message.IsEncrypted()) {
        Buffer2 tag = message.authenticationTag ? message.authenticationTag->tag.CreateShallowCopy() : Buffer2();
        *packet = bufferFactory_->CreateBuffer2(std::move(headerPart), message.encryptedPayload.CreateShallowCopy(),
                                                message.mki.CreateShallowCopy(), std::move(tag));
        return true;
    }
    *packet = bufferFactory_->CreateBuffer2(std::move(headerPart), message.payload.CreateShallowCopy(),
                                            message.padding.CreateShallowCopy());
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
