/*
 * Turns the bytes of one block into its profile, length, elements and the offset where the raw
 * tail starts. The other public overloads end in TryReadInPlaceAt, which checks the declared size,
 * finds contiguous bytes for the area and has TryReadElements walk them with the scanner. The
 * element area is attached to the extension last, once the elements have been accepted.
 */
#include "Rtp/Parsing/RtpHeaderExtensionReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/InputDropCounter.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

namespace {

constexpr size_t kWordsLength = 4;
// An element area split across fragments is read from a copy; up to this length on the stack.
constexpr size_t kLocalCopyLength = 1024;

}  // namespace

RtpHeaderExtensionReader::RtpHeaderExtensionReader(
    std::shared_ptr<const RtpHeaderExtensionElementScanner> elementReader)
    : elementReader_(std::move(elementReader)) {}

bool RtpHeaderExtensionReader::TryRead(const memory::Buffer2View<const uint8_t*>& view,
                                       memory::Buffer2View<const uint8_t*>* rest, RtpHeaderExtension* extension) const {
    // Read into a local first, so a failure halfway through leaves the caller's extension as it
    // was.
    RtpHeaderExtension read;
    if (!TryReadInPlace(view, rest, &read)) {
        return false;
    }
    *extension = std::move(read);
    return true;
}

bool RtpHeaderExtensionReader::TryReadInPlace(const memory::Buffer2View<const uint8_t*>& view,
                                              memory::Buffer2View<const uint8_t*>* rest, RtpHeaderExtension* extension,
                                              bool shareArea) const {
    size_t blockLength = 0;
    if (!TryReadInPlaceAt(view, 0, extension, shareArea, &blockLength)) {
        return false;
    }
    if (rest != nullptr) {
        *rest = view.Slice(blockLength, view.GetSize() - blockLength);
    }
    return true;
}

bool RtpHeaderExtensionReader::TryReadInPlaceAt(const memory::Buffer2View<const uint8_t*>& datagram, size_t offset,
                                                RtpHeaderExtension* extension, bool shareArea,
                                                size_t* blockLength) const {
    // An offset past the end counts as no bytes, since the unsigned subtraction would wrap to a
    // huge size.
    const size_t available = offset < datagram.GetSize() ? datagram.GetSize() - offset : 0;
    if (available < kWordsLength) {
        TAVRIN_DROP_DETAIL() << "Remaining length in buffer view [" << available
                             << "] is less than the length of profile and length field combined [" << kWordsLength
                             << "]";
        return false;
    }
    // A datagram in one fragment, the usual case, is read in place; one across fragments through views.
    const uint8_t* const bytes =
        datagram.IsContiguous() ? datagram.GetFragmentIterator().GetFragmentInfo().data + offset : nullptr;
    uint8_t copiedWords[kWordsLength];
    const uint8_t* words = bytes;
    if (words == nullptr) {
        memory::Buffer2ViewAccessor::ReadBytes(datagram, copiedWords, offset, kWordsLength);
        words = copiedWords;
    }
    const auto profile = static_cast<uint16_t>(words[0] << 8 | words[1]);
    const auto length = static_cast<uint16_t>(words[2] << 8 | words[3]);
    // The length word counts 4-byte words after the first four bytes: 00 02 gives an area of 8
    // bytes and a block of 12.
    const size_t areaSize = 4 * static_cast<size_t>(length);
    if (available - kWordsLength < areaSize) {
        TAVRIN_DROP_DETAIL() << "Buffer size [" << available - kWordsLength
                             << "] is less than the length of header extension elements buffer [" << areaSize << "]";
        return false;
    }
    extension->definedByProfile = profile;
    extension->length = length;
    extension->elements.Clear();
    // Stays 0 for an opaque profile, whose whole area is then tail; TryReadElements sets it for
    // the other forms.
    extension->rawTailOffset = 0;
    const auto form = extension->GetForm();
    if (form != RtpHeaderExtensionElementForm::kOpaque && areaSize != 0) {
        bool ok = false;
        if (bytes != nullptr) {
            ok = TryReadElements(form, bytes + kWordsLength, areaSize, extension);
        } else if (areaSize <= kLocalCopyLength) {
            // The copy may end with this scope because the elements keep offsets and decoded
            // values, not pointers into it.
            uint8_t copy[kLocalCopyLength];
            memory::Buffer2ViewAccessor::ReadBytes(datagram, copy, offset + kWordsLength, areaSize);
            ok = TryReadElements(form, copy, areaSize, extension);
        } else {
            std::vector<uint8_t> copy(areaSize);
            memory::Buffer2ViewAccessor::ReadBytes(datagram, copy.data(), offset + kWordsLength, areaSize);
            ok = TryReadElements(form, copy.data(), areaSize, extension);
        }
        if (!ok) {
            return false;
        }
    }
    if (areaSize != 0 && shareArea) {
        const memory::Buffer2* const buffer = datagram.GetBuffer();
        // An extension read from its own area takes the other branch, which builds a new buffer
        // before replacing the one being read.
        if (datagram.GetFragmentIndex() == 0 && datagram.GetOffsetInFragment() == 0 &&
            buffer != &extension->elementArea) {
            // A view from its buffer's start: offsets in the view are offsets in the buffer.
            extension->elementArea.AssignSlice(*buffer, offset + kWordsLength, areaSize);
        } else {
            extension->elementArea = memory::Buffer2(datagram.Slice(offset + kWordsLength, areaSize));
        }
    } else if (extension->elementArea.GetTotalSize() != 0) {
        // A reused extension may still hold the area of an earlier packet.
        extension->elementArea.Clear();
    }
    *blockLength = kWordsLength + areaSize;
    return true;
}

bool RtpHeaderExtensionReader::TryRead(const memory::Buffer2View<const uint8_t*>& view, size_t length,
                                       memory::Buffer2View<const uint8_t*>* rest, RtpHeaderExtension* extension) const {
    if (view.GetSize() < kWordsLength || length < kWordsLength) {
        TAVRIN_DROP_DETAIL() << "Remaining length in buffer [" << length
                             << "] is less than the length of profile and length field combined [" << kWordsLength
                             << "]";
        return false;
    }
    // Slicing first makes length the limit for the declared area, so a block that claims more is
    // refused even when the view has the bytes. *rest then ends at length too.
    return TryRead(view.Slice(0, length), rest, extension);
}

bool RtpHeaderExtensionReader::TryReadElements(RtpHeaderExtensionElementForm form, const uint8_t* area, size_t areaSize,
                                               RtpHeaderExtension* extension) const {
    size_t offset = 0;
    uint32_t padding = 0;
    while (offset < areaSize) {
        // A zero byte is padding only where an element could start; zeros inside element data are
        // passed over by the jump to next.
        if (area[offset] == 0) {
            ++padding;
            ++offset;
            continue;
        }
        RtpHeaderExtensionElement element;
        size_t next = 0;
        const auto result = elementReader_->TryRead(form, area, areaSize, offset, &element, &next);
        if (result == RtpHeaderExtensionElementScanner::Result::kMalformed) {
            TAVRIN_DROP_DETAIL() << "RtpHeaderExtensionReader parsing stops when there are [" << areaSize - offset
                                 << "] bytes remaining";
            return false;
        }
        if (result == RtpHeaderExtensionElementScanner::Result::kEnd) {
            // The tail starts at the padding ahead of the end mark, so those zeros stay with it.
            // In the one-byte area 10 AA 00 F0 the element ends at offset 2, the mark is at 3 and
            // padding is 1, which gives 2.
            extension->rawTailOffset = offset - padding;
            return true;
        }
        element.paddingBefore = padding;
        padding = 0;
        extension->elements.PushBack(std::move(element));
        offset = next;
    }
    // Zeros after the last element belong to neither an element nor the tail; the writer produces
    // them again when it fills up the block.
    extension->rawTailOffset = areaSize;
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
