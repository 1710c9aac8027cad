/*
 * Holds the entries of one bit-rate request, fixed at construction, and reports their format
 * number and size through the feedback interface.
 */
#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The feedback control information of a TMMBR (transport-layer feedback format 3): 8 bytes per entry.
class RtcpTemporaryMaximumMediaStreamBitRateRequest final : public IRtcpTransportLayerFeedbackControlInformation {
public:
    static constexpr uint8_t kFeedbackMessageType = 3;
    static constexpr size_t kEntryLength = 8;

    // The list is taken by value and then moved, so a caller that passes a temporary or a moved
    // vector pays for no copy of the entries.
    explicit RtcpTemporaryMaximumMediaStreamBitRateRequest(
        std::vector<RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry> entries)
        : entries_(std::move(entries)) {}

    void Print(std::ostream* stream) const override;
    RtcpTransportLayerFeedbackMessageType GetFeedbackMessageType() const override { return kFeedbackMessageType; }
    // Derived from the entry count on each call: 3 entries give 24 bytes, an empty list gives 0.
    size_t GetSize() const override { return kEntryLength * entries_.size(); }
    // At least one entry.
    bool VerifyValid(std::ostringstream* errors) const override;
    // The reference points into this object and is valid only while it lives.
    const std::vector<RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry>& GetContentEntries() const {
        return entries_;
    }

private:
    // Being const, the list cannot change after construction, but it also rules out assigning one
    // request to another.
    const std::vector<RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry> entries_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
