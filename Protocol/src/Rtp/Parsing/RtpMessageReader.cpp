/*
 * Cuts a received RTP or SRTP datagram into the parts of an RtpMessage. The TryBuildMessage
 * overloads lead to the one that takes a header already read: it has TryReadLayout work out
 * offsets and lengths, assigns the fields as slices of the datagram, and last moves the datagram
 * itself into the message. TryReadLayout walks forward over the fixed header, contributing sources
 * and extension, then splits the remainder from its end, by padding for plain RTP or by MKI and
 * tag when the retriever is enabled.
 */
#include "Rtp/Parsing/RtpMessageReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

#include <iomanip>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

namespace {

using memory::Buffer2;
using memory::Buffer2View;
using View = Buffer2View<const uint8_t*>;

// One counter for each reason to refuse a packet; srtpTruncatedDrops serves both the footer check
// in TryReadLayout and TryBuildAuthenticationTag.
system::InputDropCounter versionDrops("rtp-bad-version");
system::InputDropCounter csrcBeyondLengthDrops("rtp-csrc-beyond-length");
system::InputDropCounter extensionDrops("rtp-malformed-extension");
system::InputDropCounter paddingDrops("rtp-bad-padding");
system::InputDropCounter noKeysDrops("srtp-no-keys");
system::InputDropCounter srtpTruncatedDrops("srtp-truncated");

// At most the first 64 bytes, for the log.
struct HexOf {
    const View& view;
};

std::ostream& operator<<(std::ostream& stream, const HexOf& hex) {
    const size_t size = std::min<size_t>(hex.view.GetSize(), 64);
    uint8_t bytes[64];
    memory::Buffer2ViewAccessor::ReadBytes(hex.view, bytes, 0, size);
    // Hex and uppercase stick to a stream, so the flags are saved here and put back after the
    // loop; later numbers in the same log line would otherwise print in hex.
    const auto flags = stream.flags();
    for (size_t index = 0; index < size; ++index) {
        stream << (index == 0 ? "" : " ") << std::hex << std::uppercase << std::setw(2) << std::setfill('0')
               << static_cast<uint32_t>(bytes[index]);
    }
    stream.flags(flags);
    return stream;
}

// Drops what an earlier packet left, keeping the storage of the message itself.
void Clear(RtpMessage* message) {
    message->payloadType = 0;
    message->header = RtpHeader();
    message->contributingSources.Clear();
    message->headerExtension.reset();
    message->mki.Clear();
    message->authenticationTag.reset();
    message->originalBuffer.reset();
    message->encryptedPayload.Clear();
    message->payload.Clear();
    message->padding.Clear();
}

// A failed TryReadLayout may already have written to the message's extension, and the other fields
// may still describe the previous packet, so the whole message is cleared before false is
// returned.
bool Refuse(RtpMessage* message) {
    Clear(message);
    return false;
}

Buffer2 BufferOf(const View& view) {
    return view.GetSize() == 0 ? Buffer2() : Buffer2(view);
}

// A field of a reused message set to size bytes at offset of the datagram; an empty field is left as it is.
void Assign(Buffer2* field, const Buffer2& datagram, size_t offset, size_t size) {
    // A zero size never reaches AssignSlice. A field may count no bytes and still have its first
    // fragment in use, so both are tested before the clear is skipped.
    if (size != 0) {
        field->AssignSlice(datagram, offset, size);
    } else if (field->GetTotalSize() != 0 || field->GetFragment(0).IsInUse()) {
        field->Clear();
    }
}

void Empty(Buffer2* field) {
    if (field->GetTotalSize() != 0 || field->GetFragment(0).IsInUse()) {
        field->Clear();
    }
}

}  // namespace

RtpMessageReader::RtpMessageReader(std::shared_ptr<const RtpHeaderReader> headerReader,
                                   RtpHeaderExtensionReader extensionReader)
    : headerReader_(std::move(headerReader)), extensionReader_(std::move(extensionReader)) {}

bool RtpMessageReader::TryBuildMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                                       const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                       const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                                       uint32_t mkiLength, std::shared_ptr<RtpMessage>* message) const {
    return TryBuildMessage(buffer->AsBuffer2(bufferFactory, true), retriever, mkiLength, message);
}

bool RtpMessageReader::TryBuildMessage(Buffer2&& buffer,
                                       const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                                       uint32_t mkiLength, std::shared_ptr<RtpMessage>* message) const {
    // Built in a fresh message and handed over only on success, so a refused packet leaves the
    // caller's pointer as it was.
    auto read = std::make_shared<RtpMessage>();
    if (!TryBuildMessage(std::move(buffer), retriever, mkiLength, read.get())) {
        return false;
    }
    *message = std::move(read);
    return true;
}

bool RtpMessageReader::TryBuildMessage(Buffer2&& buffer,
                                       const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                                       uint32_t mkiLength, RtpMessage* message) const {
    RtpHeader header;
    if (!headerReader_->TryRead(View(buffer), &header)) {
        // The header reader counted the drop.
        TAVRIN_DROP_DETAIL() << "Unable to read header from buffer: [" << HexOf{View(buffer)} << "]";
        return Refuse(message);
    }
    return TryBuildMessage(std::move(buffer), header, retriever, mkiLength, message);
}

bool RtpMessageReader::TryBuildMessage(Buffer2&& buffer, const RtpHeader& header,
                                       const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                                       uint32_t mkiLength, RtpMessage* message) const {
    // Every field is set on success, so a reused message needs no clearing first. The parts are
    // assigned in place from the datagram: a field keeps its storage and, when it holds the same
    // block, its share of it.
    RtpMessage* const read = message;
    Layout layout;
    // The buffer is only viewed until the layout is accepted, which is what leaves it untouched
    // for the caller on failure. The extension is read straight into the message, so its storage
    // is reused too.
    if (!TryReadLayout(View(buffer), header, retriever, mkiLength, &read->headerExtension, &layout)) {
        return Refuse(read);
    }
    read->contributingSources = layout.contributingSources;
    read->payloadType = header.GetPayloadType();
    read->header = header;
    // Each branch also empties the fields of the other form, because a reused message may have
    // held an encrypted packet before a plain one, or the reverse.
    if (!layout.encrypted) {
        Assign(&read->payload, buffer, layout.payloadOffset, layout.payloadLength);
        Assign(&read->padding, buffer, layout.payloadOffset + layout.payloadLength, layout.paddingLength);
        Empty(&read->encryptedPayload);
        Empty(&read->mki);
        read->authenticationTag.reset();
    } else {
        // The MKI follows the encrypted payload and the tag follows the MKI. With the payload at
        // 12 and 86 bytes long, a 4-byte MKI starts at 98 and the tag at 102.
        const size_t mkiOffset = layout.payloadOffset + layout.payloadLength;
        Assign(&read->encryptedPayload, buffer, layout.payloadOffset, layout.payloadLength);
        Assign(&read->mki, buffer, mkiOffset, layout.mkiLength);
        if (layout.tagLength != 0) {
            // Emplaced only when absent, so that a tag left from the last packet keeps its storage
            // for Assign to reuse.
            if (!read->authenticationTag) {
                read->authenticationTag.emplace();
            }
            Assign(&read->authenticationTag->tag, buffer, mkiOffset + layout.mkiLength, layout.tagLength);
        } else {
            read->authenticationTag.reset();
        }
        Empty(&read->payload);
        Empty(&read->padding);
    }
    // This has to come last: the slices above are cut from buffer, which is given away here.
    if (read->originalBuffer) {
        *read->originalBuffer = std::move(buffer);
    } else {
        read->originalBuffer.emplace(std::move(buffer));
    }
    return true;
}

bool RtpMessageReader::TryReadLayout(const View& whole, const RtpHeader& header,
                                     const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                                     uint32_t mkiLength, std::optional<RtpHeaderExtension>* extension, Layout* layout,
                                     bool shareArea) const {
    // The null pointer is never followed, since the overload below touches the extension only when
    // the header has one. An optional that already holds an extension is passed on as it is, old
    // content included, and the extension reader writes over it.
    if (!header.HasExtension()) {
        extension->reset();
        return TryReadLayout(whole, header, retriever, mkiLength, static_cast<RtpHeaderExtension*>(nullptr), layout,
                             shareArea);
    }
    if (!*extension) {
        extension->emplace();
    }
    return TryReadLayout(whole, header, retriever, mkiLength, &**extension, layout, shareArea);
}

bool RtpMessageReader::TryReadLayout(const View& whole, const RtpHeader& header,
                                     const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                                     uint32_t mkiLength, RtpHeaderExtension* extension, Layout* layout,
                                     bool shareArea) const {
    if (whole.GetSize() < RtpHeader::kLength) {
        TAVRIN_DROP_DETAIL() << "Unable to read header from buffer: [" << HexOf{whole} << "]";
        return false;
    }
    if (header.GetVersion() != RtpHeader::kVersion) {
        TAVRIN_DROP_INPUT(versionDrops) << "RTP version [" << static_cast<uint32_t>(header.GetVersion())
                                        << "] is not 2; packet of [" << whole.GetSize() << "] bytes dropped";
        return false;
    }
    // Offsets into the datagram, so no view is cut on the way.
    const size_t total = whole.GetSize();
    // The size check above guarantees that total is at least this offset, so the unsigned
    // subtraction in the source check cannot wrap.
    size_t offset = RtpHeader::kLength;
    const size_t count = header.GetCsrcCount();
    layout->contributingSources.Clear();
    if (count > 0) {
        if (total - offset < 4 * count) {
            TAVRIN_DROP_INPUT(csrcBeyondLengthDrops)
                << "Buffer size [" << total - offset << "] is less than the number of expected sources [" << count
                << "] times the size of each source [" << 4 << "]";
            return false;
        }
        // Copied out in one read because the words may span fragments. The array fits only while
        // the header's source count stays within kMaximumCount. Three sources take 12 bytes and
        // move the offset from 12 to 24.
        uint8_t bytes[4 * RtpContributingSources::kMaximumCount];
        memory::Buffer2ViewAccessor::ReadBytes(whole, bytes, offset, 4 * count);
        for (size_t index = 0; index < count; ++index) {
            const uint8_t* word = bytes + 4 * index;
            layout->contributingSources.TryPushBack(static_cast<uint32_t>(word[0]) << 24 |
                                                    static_cast<uint32_t>(word[1]) << 16 |
                                                    static_cast<uint32_t>(word[2]) << 8 | word[3]);
        }
        offset += 4 * count;
    }
    layout->hasExtension = header.HasExtension();
    if (layout->hasExtension) {
        // Skips the profile and length words, so a block at offset 20 has its elements from 24.
        // The field is not written for a packet without an extension, so a reused layout keeps an
        // old value and hasExtension must be looked at first.
        layout->extensionAreaOffset = offset + 4;
        size_t blockLength = 0;
        if (!extensionReader_.TryReadInPlaceAt(whole, offset, extension, shareArea, &blockLength)) {
            TAVRIN_DROP_INPUT(extensionDrops)
                << "Unable to read the header extension of an RTP packet of [" << whole.GetSize() << "] bytes";
            return false;
        }
        // The block must end within the datagram, or the remainder computed next would wrap to a
        // huge length.
        offset += blockLength;
    }
    // What follows the header and its extension.
    const size_t rest = total - offset;
    layout->payloadOffset = offset;
    if (!retriever->IsEnabled()) {
        size_t paddingLength = 0;
        if (header.HasPadding()) {
            if (rest != 0) {
                uint8_t last = 0;
                memory::Buffer2ViewAccessor::ReadBytes(whole, &last, total - 1, 1);
                paddingLength = last;
            }
            // The last byte counts the padding, itself included: with 20 bytes left and a last
            // byte of 4, the payload is 16 bytes and the padding 4. A last byte of 0 or 21 is
            // refused, and so is a set padding flag with nothing left, for which paddingLength is
            // still 0. A count of exactly 20 passes and leaves an empty payload.
            if (paddingLength == 0 || paddingLength > rest) {
                TAVRIN_DROP_INPUT(paddingDrops)
                    << "Padding length [" << paddingLength << "] is not within the payload of [" << rest << "] bytes";
                return false;
            }
        }
        layout->payloadLength = rest - paddingLength;
        layout->paddingLength = paddingLength;
        layout->mkiLength = 0;
        layout->tagLength = 0;
        layout->encrypted = false;
        return true;
    }
    size_t tagLength = 0;
    if (!retriever->TryGetVerifiedAuthenticationTagLength(protocol::crypto::CryptoType::Remote, &tagLength)) {
        TAVRIN_DROP_INPUT(noKeysDrops) << "Unable to get verified [" << protocol::crypto::CryptoType::Remote
                                       << "] protection profile and crypto key from [" << *retriever << "]";
        return false;
    }
    // With 100 bytes left, a 10-byte tag and a 4-byte MKI, the payload gets 86. A remainder equal
    // to the footer is accepted with an empty payload. The padding flag is not acted on here,
    // because the padding count is still encrypted; RtpMessage::TryRemovePadding handles it after
    // decryption.
    const size_t footerLength = tagLength + mkiLength;
    if (rest < footerLength) {
        TAVRIN_DROP_INPUT(srtpTruncatedDrops) << "The total length of a sliced buffer [" << footerLength
                                              << "] cannot be greater than the buffer size [" << rest << "]";
        return false;
    }
    layout->payloadLength = rest - footerLength;
    layout->paddingLength = 0;
    layout->mkiLength = mkiLength;
    layout->tagLength = tagLength;
    layout->encrypted = true;
    return true;
}

bool RtpMessageReader::TryBuildAuthenticationTag(const View& view,
                                                 const protocol::crypto::SrtpProtectionProfile& profile,
                                                 RtpAuthenticationTag* tag) const {
    const size_t tagLength = profile.AuthenticationTagLength;
    if (tagLength == 0) {
        // A profile without a tag is a caller's mistake rather than bad input, so it asserts in
        // debug and is not counted as a drop.
        TAVRIN_DEBUG_ASSERT(false, "Can't build RtpAuthenticationTag when tag length is zero");
        return false;
    }
    if (view.GetSize() < tagLength) {
        TAVRIN_DROP_INPUT(srtpTruncatedDrops) << "The total length of a sliced buffer [" << tagLength
                                              << "] cannot be greater than the buffer size [" << view.GetSize() << "]";
        return false;
    }
    // For a 50-byte view and a 10-byte tag this takes bytes 40 to 49.
    tag->tag = BufferOf(view.Slice(view.GetSize() - tagLength, tagLength));
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
