#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Rtcp/Parsing/IRtcpSourceDescriptionItem.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

struct RtcpSourceDescriptionItemHeader {
    RtcpSourceDescriptionMessageType type = RtcpSourceDescriptionMessageType::kCname;
    uint8_t length = 0;
};

// An item of any type, its content kept as octets (shares the received storage). Every type is
// read and written back this way.
class RtcpUnknownSourceDescriptionItem final : public IRtcpSourceDescriptionItem {
public:
    RtcpUnknownSourceDescriptionItem(const RtcpSourceDescriptionItemHeader& header, memory::Buffer2&& content);
    // The content is the one fragment, taken in place.
    RtcpUnknownSourceDescriptionItem(const RtcpSourceDescriptionItemHeader& header, memory::BufferFragment&& content);
    // Shares the blocks of the viewed content.
    RtcpUnknownSourceDescriptionItem(const RtcpSourceDescriptionItemHeader& header,
                                     const memory::Buffer2View<const uint8_t*>& content);

    void Print(std::ostream* stream) const override;
    RtcpSourceDescriptionMessageType GetSourceDescriptionMessageType() const override { return header_.type; }
    size_t GetSize() const override { return 2 + content_.GetTotalSize(); }
    uint8_t GetContentLength() const override { return header_.length; }

    const memory::Buffer2& GetContent() const { return content_; }

private:
    const RtcpSourceDescriptionItemHeader header_;
    const memory::Buffer2 content_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
