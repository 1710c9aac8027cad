/*
 * Parses the items of one chunk in two passes over the same octets. The first walks the type and
 * length pairs to the null octet, checks every bound and the padding, and counts the items. The
 * second runs only if the first succeeds and makes the items without checking bounds again, so the
 * two must step through the octets in the same way. A caller that only needs to know whether the
 * chunk is well formed, and where it ends, stops after the first pass.
 */
#include "Rtcp/Parsing/RtcpSourceDescriptionChunkReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownSourceDescriptionItem.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

// The octet at the position: in place when the chunk lies in one fragment (a datagram as received),
// through the accessor otherwise.
uint8_t ByteAt(const memory::Buffer2View<const uint8_t*>& view, const uint8_t* bytes, size_t position) {
    if (bytes != nullptr) {
        return bytes[position];
    }
    uint8_t byte = 0;
    memory::Buffer2ViewAccessor::ReadBytes(view, &byte, position, 1);
    return byte;
}

// Asks for the whole view as one run; a null result sends ByteAt to the accessor for every octet.
const uint8_t* ContiguousBytes(const memory::Buffer2View<const uint8_t*>& view) {
    return view.GetStartBytes(view.GetSize());
}

}  // namespace

// Positions count from the octet after the SSRC. For the octets 1, 3, three of text and three
// zeros, the item moves the position from 0 to 5, the null octet is found there, and the results
// are consumed 8 and one item. Both outputs are written only on success.
bool RtcpSourceDescriptionChunkReader::TryCheckAndCount(rtp::parsing::RtpSsrc ssrc,
                                                        const memory::Buffer2View<const uint8_t*>& view,
                                                        size_t* consumed, size_t* itemCount) {
    const size_t size = view.GetSize();
    const uint8_t* const bytes = ContiguousBytes(view);
    const auto byteAt = [&view, bytes](size_t position) { return ByteAt(view, bytes, position); };
    size_t count = 0;
    size_t position = 0;
    while (true) {
        // Reached with an empty view, or when the last item ends exactly at the end of the view
        // with no null octet after it.
        if (position >= size) {
            TAVRIN_DROP_DETAIL() << "Chunk [" << ssrc.GetValue() << "] has no null octet before the end of the packet";
            return false;
        }
        const uint8_t type = byteAt(position);
        if (type == 0) {
            break;
        }
        // A type octet is there but no length octet follows it. The subtraction cannot wrap, as
        // position is below size here.
        if (size - position < 2) {
            TAVRIN_DROP_DETAIL() << "Chunk [" << ssrc.GetValue() << "] has no null octet before the end of the packet";
            return false;
        }
        const uint8_t length = byteAt(position + 1);
        // At least 2 octets remain at this point, so taking 2 off cannot wrap. Content that ends
        // exactly at the end of the view passes here and fails in the next round for lack of a
        // null octet.
        if (size - position - 2 < length) {
            TAVRIN_DROP_DETAIL() << "Unable to read item with MessageType ["
                                 << static_cast<RtcpSourceDescriptionMessageType>(type) << "] and length ["
                                 << static_cast<size_t>(length) << "]";
            return false;
        }
        // An item of length 0 counts too. The position grows by at least 2 each round, so the loop
        // ends.
        ++count;
        position += 2 + length;
    }
    // The null octet and the padding up to the next 32-bit boundary, all zero.
    const size_t end = (position + 4) / 4 * 4;
    // A null octet at position 4 gives an end of 8, with three padding octets; at position 7 it
    // gives 8 with none. This test must come before the padding loop, which reads up to the end.
    if (end > size) {
        TAVRIN_DROP_DETAIL() << "The end of chunk [" << ssrc.GetValue() << "] runs past the packet";
        return false;
    }
    // Starts after the null octet, which the loop above has already seen as type 0.
    for (size_t index = position + 1; index < end; ++index) {
        if (byteAt(index) != 0) {
            TAVRIN_DROP_DETAIL() << "The padding of chunk [" << ssrc.GetValue() << "] is not zero";
            return false;
        }
    }
    *consumed = end;
    *itemCount = count;
    return true;
}

bool RtcpSourceDescriptionChunkReader::TryRead(rtp::parsing::RtpSsrc ssrc,
                                               const memory::Buffer2View<const uint8_t*>& view, size_t* consumed,
                                               std::shared_ptr<RtcpSourceDescriptionChunk>* chunk) const {
    // The items are checked and counted first, then made into a list of their exact size.
    size_t end = 0;
    size_t count = 0;
    if (!TryCheckAndCount(ssrc, view, &end, &count)) {
        return false;
    }
    const uint8_t* const bytes = ContiguousBytes(view);
    const auto byteAt = [&view, bytes](size_t position) { return ByteAt(view, bytes, position); };
    // The list keeps this memory resource when it is moved into the chunk, so the resource has to
    // outlive the list.
    std::pmr::vector<std::shared_ptr<IRtcpSourceDescriptionItem>> items(RtcpCompoundArena::CurrentResource());
    items.reserve(count);
    // In place, each content is its fragment's block narrowed to the item's octets.
    const memory::BufferFragment* const fragment =
        bytes != nullptr ? &view.GetBuffer()->GetFragment(view.GetFragmentIndex()) : nullptr;
    // No bounds are tested here: the first pass has shown that this many items lie within the
    // view, from position 0 on.
    for (size_t item = 0, at = 0; item < count; ++item) {
        RtcpSourceDescriptionItemHeader header;
        header.type = static_cast<RtcpSourceDescriptionMessageType>(byteAt(at));
        header.length = byteAt(at + 1);
        // An item without content has no octets to narrow the block to, so it takes the other
        // branch even when the chunk lies in one fragment.
        if (fragment != nullptr && header.length != 0) {
            // The content's place in the block is the fragment's own offset, plus the view's
            // offset in the fragment, plus the item's position, plus 2 for its type and length.
            // With 16, 8 and 5 that is 31.
            items.push_back(RtcpCompoundArena::MakeShared<RtcpUnknownSourceDescriptionItem>(
                header, memory::BufferFragment(fragment->data, fragment->capacity, header.length,
                                               fragment->offset + view.GetOffsetInFragment() + at + 2)));
        } else {
            items.push_back(RtcpCompoundArena::MakeShared<RtcpUnknownSourceDescriptionItem>(
                header, RtcpParsingUtilities::BufferOf(view.Slice(at + 2, header.length))));
        }
        at += 2 + header.length;
    }
    *consumed = end;
    *chunk = RtcpCompoundArena::MakeShared<RtcpSourceDescriptionChunk>(ssrc, std::move(items));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
