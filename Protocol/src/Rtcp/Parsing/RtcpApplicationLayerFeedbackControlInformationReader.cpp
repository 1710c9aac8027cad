/*
 * Picks a reader for an application-layer feedback message by asking each candidate in the
 * provider's order, then hands the result on under the more general payload-specific type.
 */
#include "Rtcp/Parsing/RtcpApplicationLayerFeedbackControlInformationReader.h"

#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

bool RtcpApplicationLayerFeedbackControlInformationReader::TryRead(
    const RtcpPayloadSpecificFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
    std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>* fci) const {
    // A borrowed pointer: the provider owns the readers, and provider_ keeps it alive during the
    // call.
    const IRtcpApplicationLayerFeedbackControlInformationReader* chosen = &provider_->GetUnknownReader();
    for (const auto& reader : provider_->GetReaders()) {
        if (reader->ShouldBeParseableByThisReader(header, view)) {
            chosen = reader.get();
            break;
        }
    }
    // A local is needed because the readers fill a pointer of the narrower type; it also leaves
    // fci untouched on failure.
    std::shared_ptr<const IRtcpApplicationLayerFeedbackControlInformation> read;
    if (!chosen->TryRead(header, view, &read)) {
        TAVRIN_DROP_DETAIL() << "Unable to read buffer with packet header [" << header << "]";
        return false;
    }
    *fci = std::move(read);
    return true;
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
