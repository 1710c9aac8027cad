/*
 * Reports packet sizes that break the length rule, reads words split between fragments, and builds
 * error texts and hex output. FragmentOf and BufferOf turn a view into storage that shares the
 * existing block when GetStartBytes shows the bytes to be contiguous. They differ for split bytes,
 * which FragmentOf copies into one new block. No call leaves state behind for the next.
 */
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"

#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

void RtcpParsingUtilities::ReportLengthOutOfRules(size_t numBytes) {
    // The 16-bit field holds words minus one, so its top value 65535 stands for 65536 words of 4
    // bytes, which is 262144.
    constexpr size_t kMaximumPacketLength = 262144;
    if (numBytes > kMaximumPacketLength) {
        TAVRIN_DEBUG_ASSERT(false, "numBytes is too big: ["
                                       << numBytes << "]. An Rtcp packet cannot contain more than ["
                                       << kMaximumPacketLength << "] bytes (constrained by the 16-bit length field).");
    } else if (numBytes < 4) {
        TAVRIN_DEBUG_ASSERT(
            false, "numBytes is too small: [" << numBytes << "]. An Rtcp packet must contain at least 4 bytes.");
    }
    // Tested apart from the range, because a size can break both rules: 2 is too small and also
    // not a multiple of 4.
    if (numBytes % 4 != 0) {
        TAVRIN_DEBUG_ASSERT(false, "numBytes is ["
                                       << numBytes
                                       << "], but an Rtcp packet must end on a 32-bit boundary (numBytes must be "
                                          "divisible by 4).");
    }
}

void RtcpParsingUtilities::BuildErrorMessage(const std::vector<std::string>& errors, std::ostringstream* stream) {
    if (errors.size() == 1) {
        *stream << errors.front();
        return;
    }
    // Numbering starts at 1, and an empty list writes nothing.
    for (size_t index = 0; index < errors.size(); ++index) {
        *stream << (index == 0 ? "" : ", ") << "Error" << index + 1 << "[" << errors[index] << "]";
    }
}

uint32_t RtcpParsingUtilities::ReadUInt32AcrossFragments(const memory::Buffer2View<const uint8_t*>& view,
                                                         size_t offset) {
    // The four bytes are gathered on the stack first, so a split word decodes exactly like a
    // contiguous one.
    uint8_t bytes[4];
    memory::Buffer2ViewAccessor::ReadBytes(view, bytes, offset, 4);
    return GetUInt32(bytes);
}

namespace {

// The fragment that holds all of the view's bytes, narrowed to them: the same block, shared.
memory::BufferFragment NarrowedFragment(const memory::Buffer2View<const uint8_t*>& view) {
    const memory::BufferFragment& fragment = view.GetBuffer()->GetFragment(view.GetFragmentIndex());
    // Callers must first have seen GetStartBytes succeed for the whole view, or the size would run
    // past this fragment. The new offset counts from the start of the block: a fragment at 16 with
    // a view 8 bytes into it gives 24.
    return memory::BufferFragment(fragment.data, fragment.capacity, view.GetSize(),
                                  fragment.offset + view.GetOffsetInFragment());
}

}  // namespace

memory::BufferFragment RtcpParsingUtilities::FragmentOf(const memory::Buffer2View<const uint8_t*>& view) {
    const size_t size = view.GetSize();
    if (size == 0) {
        return memory::BufferFragment();
    }
    if (view.GetStartBytes(size) != nullptr) {
        return NarrowedFragment(view);
    }
    // The array deleter is needed because a plain shared_ptr<uint8_t> would release the block with
    // delete instead of delete[].
    std::shared_ptr<uint8_t> block(new uint8_t[size], std::default_delete<uint8_t[]>());
    memory::Buffer2ViewAccessor::ReadBytes(view, block.get(), 0, size);
    return memory::BufferFragment(std::move(block), size, size, 0);
}

memory::Buffer2 RtcpParsingUtilities::BufferOf(const memory::Buffer2View<const uint8_t*>& view) {
    if (view.GetSize() == 0) {
        return memory::Buffer2();
    }
    if (view.GetStartBytes(view.GetSize()) != nullptr) {
        // Bytes in one fragment (a datagram as received): that fragment's block, narrowed.
        return memory::Buffer2(NarrowedFragment(view));
    }
    return memory::Buffer2(view);
}

void RtcpParsingUtilities::PrintHex(std::ostream& stream, const memory::Buffer2& buffer) {
    static const char kDigits[] = "0123456789ABCDEF";
    const memory::Buffer2View<const uint8_t*> view(buffer);
    // Kept outside the fragment loop so that the space between two bytes also appears where one
    // fragment ends and the next begins.
    bool first = true;
    for (auto iterator = view.GetFragmentIterator();;) {
        const auto info = iterator.GetFragmentInfo();
        for (size_t index = 0; index < info.size; ++index) {
            if (!first) {
                stream << ' ';
            }
            first = false;
            stream << kDigits[info.data[index] >> 4] << kDigits[info.data[index] & 0x0f];
        }
        if (!iterator.HasNext()) {
            break;
        }
        iterator = iterator.GetNext();
    }
}

// The calculated figure is cut to 16 bits like the field itself: 12 bytes give 12 / 4 - 1 = 2.
std::string RtcpParsingUtilities::LengthFieldMismatchText(uint16_t lengthField, size_t size) {
    return "The length field must be consistent with the actual length of the packet. Length field contains [" +
           std::to_string(lengthField) + "]. Calculated length - 1 is [" +
           std::to_string(static_cast<uint16_t>(size / 4 - 1)) + "].";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
