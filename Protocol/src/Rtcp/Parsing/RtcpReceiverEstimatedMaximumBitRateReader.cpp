/*
 * Recognises and parses the application layer feedback that carries a REMB. The first method looks
 * at the size and the four identifier bytes, and the second checks the layout and builds the
 * object through the compound arena. The second passes the identifier on without comparing it, so
 * the first has to accept the view beforehand.
 */
#include "Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRateReader.h"

#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/InputDropCounter.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRate.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpReceiverEstimatedMaximumBitRateReader::ShouldBeParseableByThisReader(
    const RtcpPayloadSpecificFeedbackPacketHeader&, const memory::Buffer2View<const uint8_t*>& view) const {
    // Must come before the read, which needs the four identifier bytes to be present.
    if (view.GetSize() < RtcpReceiverEstimatedMaximumBitRate::kFixedLength) {
        return false;
    }
    std::array<char, 4> identifier{};
    memory::Buffer2ViewAccessor::ReadBytes(view, reinterpret_cast<uint8_t*>(identifier.data()), 0, identifier.size());
    return identifier == RtcpReceiverEstimatedMaximumBitRate::kUniqueIdentifier;
}

bool RtcpReceiverEstimatedMaximumBitRateReader::TryRead(
    const RtcpPayloadSpecificFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
    std::shared_ptr<const IRtcpApplicationLayerFeedbackControlInformation>* fci) const {
    const size_t size = view.GetSize();
    // The first test guards the unsigned subtraction in the second, which would wrap for a shorter
    // view. 8 bytes pass with no SSRC, 16 pass with two, and 10 fail.
    if (size < RtcpReceiverEstimatedMaximumBitRate::kFixedLength ||
        (size - RtcpReceiverEstimatedMaximumBitRate::kFixedLength) % 4 != 0) {
        TAVRIN_DROP_DETAIL() << "The REMB of [" << size << "] bytes of " << header << " is not 8 bytes and whole SSRCs";
        return false;
    }
    std::array<char, 4> identifier{};
    memory::Buffer2ViewAccessor::ReadBytes(view, reinterpret_cast<uint8_t*>(identifier.data()), 0, identifier.size());
    std::vector<rtp::parsing::RtpSsrc> ssrcs;
    // The number of SSRCs follows from the bytes present: 20 bytes give (20 - 8) / 4 = 3.
    ssrcs.reserve((size - RtcpReceiverEstimatedMaximumBitRate::kFixedLength) / 4);
    for (size_t offset = RtcpReceiverEstimatedMaximumBitRate::kFixedLength; offset < size; offset += 4) {
        ssrcs.emplace_back(RtcpParsingUtilities::ReadUInt32(view, offset));
    }
    *fci = RtcpCompoundArena::MakeShared<const RtcpReceiverEstimatedMaximumBitRate>(
        identifier, RtcpParsingUtilities::ReadUInt32(view, 4), std::move(ssrcs));
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
