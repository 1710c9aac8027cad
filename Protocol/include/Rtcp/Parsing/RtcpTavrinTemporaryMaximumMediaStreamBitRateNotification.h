#pragma once

#include "Common/System/IPrintable.h"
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
class RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification final : public system::IPrintable {
public:
    static constexpr uint8_t kFeedbackMessageType = 30;
    static constexpr size_t kEntryLength = 12;

    explicit RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification(
        std::vector<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry> entries)
        : entries_(std::move(entries)) {}

    void Print(std::ostream* stream) const override;
    uint8_t GetFeedbackMessageType() const { return kFeedbackMessageType; }
    size_t GetSize() const { return kEntryLength * entries_.size(); }
    bool VerifyValid(std::ostringstream*) const { return true; }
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
