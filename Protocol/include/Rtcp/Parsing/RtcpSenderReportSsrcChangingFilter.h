#pragma once

#include "Pipeline/Generic/Filter.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Re-issues each sender report under a derived stream's SSRC: the same sender info and report blocks
// (the blocks shared), a header of its own, no extension.
class RtcpSenderReportSsrcChangingFilter final
    : public pipeline::generic::Filter<const std::shared_ptr<RtcpSenderReportPacket>> {
public:
    explicit RtcpSenderReportSsrcChangingFilter(uint32_t ssrc) : ssrc_(ssrc) {}

    void Apply(const std::shared_ptr<RtcpSenderReportPacket>& packet) override;

private:
    const uint32_t ssrc_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
