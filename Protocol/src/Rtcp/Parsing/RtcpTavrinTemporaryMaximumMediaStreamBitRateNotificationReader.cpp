/*
 * Turns the control information of a feedback packet into a list of entries of three 32-bit words.
 * The size is checked before the loop, so each read stays within a whole entry, and fci is
 * assigned only on success. The header is used just for the drop message.
 */
#include "Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationReader.h"

#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationReader::TryRead(
    const RtcpTransportLayerFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
    std::shared_ptr<const IRtcpTransportLayerFeedbackControlInformation>* fci) const {
    const size_t size = view.GetSize();
    // 30 bytes leave 30 % 12 = 6 and are refused. An empty view passes and yields a notification
    // with no entries.
    if (size % 12 != 0) {
        TAVRIN_DROP_DETAIL() << "The remaining buffer size [" << size % 12
                             << "] is not zero when parser reached the end of a RTCP packet; entries of [12] bytes in "
                             << header;
        return false;
    }
    std::vector<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry> entries;
    entries.reserve(size / 12);
    // 24 bytes give two entries, one starting at offset 0 and one at offset 12.
    for (size_t offset = 0; offset < size; offset += 12) {
        const uint32_t word0 = RtcpParsingUtilities::ReadUInt32(view, offset);
        entries.push_back({word0, RtcpParsingUtilities::ReadUInt32(view, offset + 4),
                           RtcpParsingUtilities::ReadUInt32(view, offset + 8)});
    }
    *fci = RtcpCompoundArena::MakeShared<const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification>(
        std::move(entries));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
