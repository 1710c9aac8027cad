/*
 * Serialises a block front to back: profile and length words, each element with the padding before
 * it, the raw tail, then zeros up to the declared length. AddToBuffer finishes its checks before
 * the first byte goes out, so a refused extension returns 0 with the buffer unchanged. The
 * per-element checks sit in CanCarry, reached through TryCalculateContentLength, and the write
 * loop relies on them without testing again.
 */
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

namespace {

using memory::Buffer2ViewAccessor;

constexpr uint8_t kZeros[64] = {};

// Works in pieces of at most 64 bytes: a count of 150 is written as 64, 64 and 22.
void WriteZeros(const memory::Buffer2View<uint8_t*>& view, size_t offset, size_t count) {
    while (count > 0) {
        const size_t chunk = std::min(count, sizeof(kZeros));
        Buffer2ViewAccessor::WriteBytes(view, offset, kZeros, chunk);
        offset += chunk;
        count -= chunk;
    }
}

bool CanCarry(RtpHeaderExtensionElementForm form, const RtpHeaderExtension& extension,
              const RtpHeaderExtensionElement& element) {
    // A decoded value must have exactly its kind's size, since the write loop places it in a small
    // local array using element.length alone.
    if (element.hasValue &&
        (!element.hasKind || RtpHeaderExtensionElement::GetKnownDataLength(element.kind) != element.length)) {
        return false;
    }
    // Raw data is copied from the element area, so an extension read without sharing its area
    // cannot have such elements written.
    if (!element.hasValue &&
        static_cast<size_t>(element.dataOffset) + element.length > extension.elementArea.GetTotalSize()) {
        return false;
    }
    switch (form) {
        case RtpHeaderExtensionElementForm::kOneByte:
            // The low four bits hold length minus 1, hence 1 to 16. Ids 0 and 15 are refused
            // because the scanner would take them as the end of the elements.
            return element.id >= 1 && element.id <= 14 && element.length >= 1 && element.length <= 16;
        case RtpHeaderExtensionElementForm::kTwoByte:
            // Id 0 would be read back as padding. The length has a byte of its own, so 0 to 255
            // all fit.
            return element.id >= 1;
        case RtpHeaderExtensionElementForm::kOpaque:
            return false;
    }
    return false;
}

}  // namespace

bool RtpHeaderExtensionWriter::TryCalculateContentLength(const RtpHeaderExtension& extension, size_t* length) {
    const auto form = extension.GetForm();
    const size_t headerLength = form == RtpHeaderExtensionElementForm::kOneByte ? 1 : 2;
    size_t total = 0;
    for (const auto& element : extension.elements) {
        if (!CanCarry(form, extension, element)) {
            TAVRIN_DEBUG_ASSERT(false, "Header extension element of id ["
                                           << static_cast<uint32_t>(element.id) << "] and length ["
                                           << static_cast<uint32_t>(element.length) << "] cannot be written in the "
                                           << form << " form");
            return false;
        }
        total += element.paddingBefore + headerLength + element.length;
    }
    *length = total + extension.GetRawTailLength();
    return true;
}

size_t RtpHeaderExtensionWriter::AddToBuffer(const RtpHeaderExtension& extension,
                                             const memory::Buffer2View<uint8_t*>& view, size_t offset) const {
    const size_t blockLength = extension.GetBlockLength();
    // The offset is tested first so that the subtraction after it cannot wrap.
    if (offset > view.GetSize() || view.GetSize() - offset < blockLength) {
        TAVRIN_DEBUG_ASSERT(false, "Buffer size [" << view.GetSize()
                                                   << "] is less than the length of the header extension ["
                                                   << offset + blockLength << "]");
        return 0;
    }
    size_t contentLength = 0;
    if (!TryCalculateContentLength(extension, &contentLength)) {
        return 0;
    }
    // This also keeps the final zero fill from getting a negative count, which would wrap.
    if (contentLength > blockLength - 4) {
        TAVRIN_DEBUG_ASSERT(false, "Header extension content of [" << contentLength
                                                                   << "] bytes does not fit its declared length ["
                                                                   << extension.length << "] words");
        return 0;
    }
    const uint8_t words[4] = {static_cast<uint8_t>(extension.definedByProfile >> 8),
                              static_cast<uint8_t>(extension.definedByProfile),
                              static_cast<uint8_t>(extension.length >> 8), static_cast<uint8_t>(extension.length)};
    Buffer2ViewAccessor::WriteBytes(view, offset, words, sizeof(words));
    size_t position = offset + 4;
    const bool oneByte = extension.GetForm() == RtpHeaderExtensionElementForm::kOneByte;
    const memory::Buffer2View<const uint8_t*> area(extension.elementArea);
    for (const auto& element : extension.elements) {
        WriteZeros(view, position, element.paddingBefore);
        position += element.paddingBefore;
        uint8_t bytes[2 + 8];
        size_t headerLength = 0;
        if (oneByte) {
            // Id 3 with 3 data bytes gives 0x32.
            bytes[0] = static_cast<uint8_t>(element.id << 4 | (element.length - 1));
            headerLength = 1;
        } else {
            bytes[0] = element.id;
            bytes[1] = element.length;
            headerLength = 2;
        }
        if (element.hasValue) {
            for (size_t index = 0; index < element.length; ++index) {
                // Most significant byte first, matching how the scanner builds the value: 0x010203
                // with length 3 is shifted by 16, 8 and 0 and gives 01 02 03.
                bytes[headerLength + index] = static_cast<uint8_t>(element.value >> (8 * (element.length - 1 - index)));
            }
            Buffer2ViewAccessor::WriteBytes(view, position, bytes, headerLength + element.length);
        } else {
            Buffer2ViewAccessor::WriteBytes(view, position, bytes, headerLength);
            Buffer2ViewAccessor::WriteBytes(view, position + headerLength, area, element.dataOffset, element.length);
        }
        position += headerLength + element.length;
    }
    const size_t tail = extension.GetRawTailLength();
    if (tail != 0) {
        // The tail goes out byte for byte, including an end mark and what follows it; for an
        // opaque profile it is the entire area.
        Buffer2ViewAccessor::WriteBytes(view, position, area, extension.rawTailOffset, tail);
        position += tail;
    }
    // Fills the gap between content and declared length: 5 content bytes in a block of 2 words are
    // followed by 3 zeros.
    WriteZeros(view, position, offset + blockLength - position);
    return blockLength;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
