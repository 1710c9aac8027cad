#pragma once

#include "Rtcp/Parsing/IRtcpPayloadSpecificFeedbackControlInformationReader.h"
#include "Rtcp/Parsing/RtcpApplicationLayerFeedbackControlInformationReaderProvider.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Reads application-layer feedback (format 15) with the first of the provider's readers that takes
// the bytes, or its unknown reader when none does. A reader that fails is not followed by another.
class RtcpApplicationLayerFeedbackControlInformationReader final
    : public IRtcpPayloadSpecificFeedbackControlInformationReader {
public:
    explicit RtcpApplicationLayerFeedbackControlInformationReader(
        std::shared_ptr<const RtcpApplicationLayerFeedbackControlInformationReaderProvider> provider)
        : provider_(std::move(provider)) {}

    bool TryRead(const RtcpPayloadSpecificFeedbackPacketHeader& header, const memory::Buffer2View<const uint8_t*>& view,
                 std::shared_ptr<const IRtcpPayloadSpecificFeedbackControlInformation>* fci) const override;

private:
    const std::shared_ptr<const RtcpApplicationLayerFeedbackControlInformationReaderProvider> provider_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
