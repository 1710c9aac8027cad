/*
 * Holds one chunk, an SSRC with its items, and works out its size in octets once, at construction.
 * Packets add up these sizes and the chunk writer pads up to them.
 */
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunk.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

// The SSRC, the items, the null octet and the padding.
template <typename Items>
size_t SizeOf(const Items& items) {
    size_t size = 0;
    for (const auto& item : items) {
        size += item->GetSize();
    }
    // Four octets for the SSRC and at least one null octet, rounded up to a multiple of 4. Items
    // of 6 octets give 12, two of them zeros; items of 8 give 16, four of them zeros; no items
    // give 8.
    return (size + 8) / 4 * 4;
}

}  // namespace

RtcpSourceDescriptionChunk::RtcpSourceDescriptionChunk(
    rtp::parsing::RtpSsrc ssrc, const std::vector<std::shared_ptr<IRtcpSourceDescriptionItem>>& items)
    : ssrc_(ssrc), items_(items.begin(), items.end()), size_(SizeOf(items_)) {}

// The size is taken from items_, not from the parameter, which has been moved from by then.
RtcpSourceDescriptionChunk::RtcpSourceDescriptionChunk(
    rtp::parsing::RtpSsrc ssrc, std::pmr::vector<std::shared_ptr<IRtcpSourceDescriptionItem>>&& items)
    : ssrc_(ssrc), items_(std::move(items)), size_(SizeOf(items_)) {}

void RtcpSourceDescriptionChunk::Print(std::ostream* stream) const {
    *stream << "RtcpSourceDescriptionChunk[RtcpSourceDescriptionChunkHeader[" << ssrc_.GetValue()
            << "], RtcpSourceDescriptionItems[";
    for (size_t index = 0; index < items_.size(); ++index) {
        *stream << (index == 0 ? "" : ", ");
        items_[index]->Print(stream);
    }
    *stream << "]]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
