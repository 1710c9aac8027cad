#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackContentEntry.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The feedback control information of a generic NACK (transport-layer feedback format 1).
class RtcpGenericNack final : public IRtcpTransportLayerFeedbackControlInformation {
public:
    static constexpr uint8_t kFeedbackMessageType = 1;

    explicit RtcpGenericNack(std::vector<RtcpGenericNackContentEntry> entries) : entries_(std::move(entries)) {}

    void Print(std::ostream* stream) const override;
    RtcpTransportLayerFeedbackMessageType GetFeedbackMessageType() const override { return kFeedbackMessageType; }
    size_t GetSize() const override { return 4 * entries_.size(); }
    // At least one entry.
    bool VerifyValid(std::ostringstream* errors) const override;
    const std::vector<RtcpGenericNackContentEntry>& GetContentEntries() const { return entries_; }

private:
    const std::vector<RtcpGenericNackContentEntry> entries_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
