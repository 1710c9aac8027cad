/*
 * Gathers CNAME items, each a header with its text, and makes a chunk of them with the builder's
 * SSRC.
 */
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunkBuilder.h"

#include "Protocol/Rtcp/Parsing/RtcpUnknownSourceDescriptionItem.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpSourceDescriptionChunkBuilder& RtcpSourceDescriptionChunkBuilder::AddCnameDescriptionItem(
    const memory::Buffer2& text) {
    RtcpSourceDescriptionItemHeader header;
    header.type = RtcpSourceDescriptionMessageType::kCname;
    // One octet holds at most 255, so a text of 300 octets gives 44. The packet's VerifyValid
    // compares this octet with the item's size.
    header.length = static_cast<uint8_t>(text.GetTotalSize());
    memory::Buffer2 content =
        text.GetTotalSize() == 0 ? memory::Buffer2() : memory::Buffer2(memory::Buffer2View<const uint8_t*>(text));
    items_.push_back(std::make_shared<RtcpUnknownSourceDescriptionItem>(header, std::move(content)));
    return *this;
}

// The items stay in the builder, so a second call makes another chunk that shares the same item
// objects.
std::shared_ptr<RtcpSourceDescriptionChunk> RtcpSourceDescriptionChunkBuilder::Build() const {
    return std::make_shared<RtcpSourceDescriptionChunk>(ssrc_, items_);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
