#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Rtcp/Parsing/IRtcpSourceDescriptionItem.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"

#include <memory>
#include <memory_resource>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// One chunk of a source description packet: an SSRC and its items, ended on the wire by one to
// four zero octets up to the next 32-bit boundary.
class RtcpSourceDescriptionChunk final : public system::IPrintable {
public:
    RtcpSourceDescriptionChunk(rtp::parsing::RtpSsrc ssrc,
                               const std::vector<std::shared_ptr<IRtcpSourceDescriptionItem>>& items);
    // Keeps the list and its storage.
    RtcpSourceDescriptionChunk(rtp::parsing::RtpSsrc ssrc,
                               std::pmr::vector<std::shared_ptr<IRtcpSourceDescriptionItem>>&& items);

    void Print(std::ostream* stream) const override;

    rtp::parsing::RtpSsrc GetSsrc() const { return ssrc_; }
    const std::pmr::vector<std::shared_ptr<IRtcpSourceDescriptionItem>>& GetSourceDescriptionItems() const {
        return items_;
    }
    // The SSRC, the items, the null octet and the padding.
    size_t GetSize() const { return size_; }

private:
    const rtp::parsing::RtpSsrc ssrc_;
    const std::pmr::vector<std::shared_ptr<IRtcpSourceDescriptionItem>> items_;
    // Summed once: the chunk never changes.
    const size_t size_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
