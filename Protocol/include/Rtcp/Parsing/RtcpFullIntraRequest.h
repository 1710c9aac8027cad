#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestEntry.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The control information of a full intra request (RFC 5104 section 4.3.1): one 8-byte entry per
// media sender asked for a key frame. RFC 5104 lets one request name several senders, and a request
// from such a peer is read whole.
class RtcpFullIntraRequest final : public IRtcpPayloadSpecificFeedbackControlInformation {
public:
    explicit RtcpFullIntraRequest(std::vector<RtcpFullIntraRequestEntry> entries) : entries_(std::move(entries)) {}

    void Print(std::ostream* stream) const override;
    RtcpPayloadSpecificFeedbackMessageType GetFeedbackMessageType() const override {
        return RtcpPayloadSpecificFeedbackMessageType::kFullIntraRequest;
    }
    size_t GetSize() const override { return RtcpFullIntraRequestEntry::kLength * entries_.size(); }
    // At least one entry.
    bool VerifyValid(std::ostringstream* errors) const override;

    const std::vector<RtcpFullIntraRequestEntry>& GetEntries() const { return entries_; }

private:
    const std::vector<RtcpFullIntraRequestEntry> entries_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
