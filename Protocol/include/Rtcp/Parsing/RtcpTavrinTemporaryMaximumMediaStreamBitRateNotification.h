/*
 * Carries the list of notification entries as an immutable object that a feedback packet can
 * share. The entries are moved in at construction and then only read, so the size worked out from
 * their number stays the same for the object's life.
 */
#pragma once

#include "Protocol/Rtcp/Parsing/IRtcpTransportLayerFeedbackControlInformation.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The feedback control information of the bit-rate notification (transport-layer feedback format
// 30, announced as "tavrin-tmmbn"): 12 bytes per entry, none allowed.
class RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification final
    : public IRtcpTransportLayerFeedbackControlInformation {
public:
    static constexpr uint8_t kFeedbackMessageType = 30;
    // Three 32-bit words per entry: the SSRC, the packed bit rate with its overhead, and the
    // limitation reason with its reserved bits.
    static constexpr size_t kEntryLength = 12;

    explicit RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification(
        std::vector<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry> entries)
        : entries_(std::move(entries)) {}

    void Print(std::ostream* stream) const override;
    RtcpTransportLayerFeedbackMessageType GetFeedbackMessageType() const override { return kFeedbackMessageType; }
    size_t GetSize() const override { return kEntryLength * entries_.size(); }
    // Accepts every list, an empty one included, and leaves the error stream untouched; a
    // limitation reason above 4 is not refused here either.
    bool VerifyValid(std::ostringstream*) const override { return true; }
    const std::vector<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry>& GetContentEntries() const {
        return entries_;
    }

private:
    const std::vector<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry> entries_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
