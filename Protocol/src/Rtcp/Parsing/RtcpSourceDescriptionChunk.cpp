#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunk.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpSourceDescriptionChunk::RtcpSourceDescriptionChunk(
    rtp::parsing::RtpSsrc ssrc, const std::vector<std::shared_ptr<IRtcpSourceDescriptionItem>>& items)
    : ssrc_(ssrc), items_(items.begin(), items.end()) {}

RtcpSourceDescriptionChunk::RtcpSourceDescriptionChunk(
    rtp::parsing::RtpSsrc ssrc, std::pmr::vector<std::shared_ptr<IRtcpSourceDescriptionItem>>&& items)
    : ssrc_(ssrc), items_(std::move(items)) {}

size_t RtcpSourceDescriptionChunk::GetSize() const {
    size_t items = 0;
    for (const auto& item : items_) {
        items += item->GetSize();
    }
    return (items + 8) / 4 * 4;
}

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
