#include "Protocol/Rtcp/Parsing/RtcpUnknownSourceDescriptionItem.h"

#include "Rtcp/Parsing/RtcpParsingUtilities.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpUnknownSourceDescriptionItem::RtcpUnknownSourceDescriptionItem(const RtcpSourceDescriptionItemHeader& header,
                                                                   memory::Buffer2&& content)
    : header_(header), content_(std::move(content)) {}

RtcpUnknownSourceDescriptionItem::RtcpUnknownSourceDescriptionItem(const RtcpSourceDescriptionItemHeader& header,
                                                                   memory::BufferFragment&& content)
    : header_(header), content_(std::move(content)) {}

RtcpUnknownSourceDescriptionItem::RtcpUnknownSourceDescriptionItem(const RtcpSourceDescriptionItemHeader& header,
                                                                   const memory::Buffer2View<const uint8_t*>& content)
    : header_(header), content_(content) {}

void RtcpUnknownSourceDescriptionItem::Print(std::ostream* stream) const {
    *stream << "RtcpUnknownSourceDescriptionItem[MessageType=" << header_.type << ", UnparsedData=[";
    RtcpParsingUtilities::PrintHex(*stream, content_);
    *stream << "]]";
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
