/*
 * Maps the format number in a feedback header to one of four readers that the provider owns, so
 * choosing a reader creates nothing. The packet reader calls GetReader once the length field is
 * checked, then passes the control-information bytes to the reader it gets.
 */
#pragma once

#include "Rtcp/Parsing/RtcpApplicationLayerFeedbackControlInformationReader.h"
#include "Rtcp/Parsing/RtcpFullIntraRequestReader.h"
#include "Rtcp/Parsing/RtcpPictureLossIndicationReader.h"
#include "Rtcp/Parsing/RtcpUnknownPayloadSpecificFeedbackControlInformationReader.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The control-information reader of each payload-specific feedback format: picture loss indication
// (1), full intra request (4), application-layer feedback (15), and for every other format one that
// keeps the bytes.
class RtcpPayloadSpecificFeedbackControlInformationReaderProvider {
public:
    // Only the application-layer reader needs something from outside, a provider of its own; the
    // other three are default-constructed.
    explicit RtcpPayloadSpecificFeedbackControlInformationReaderProvider(
        std::shared_ptr<const RtcpApplicationLayerFeedbackControlInformationReaderProvider> applicationLayerProvider)
        : applicationLayerReader_(std::move(applicationLayerProvider)) {}

    // The reference points into this object, so it must not be used after the provider is gone.
    const IRtcpPayloadSpecificFeedbackControlInformationReader& GetReader(uint8_t format) const {
        switch (static_cast<RtcpPayloadSpecificFeedbackMessageType>(format)) {
            case RtcpPayloadSpecificFeedbackMessageType::kPictureLossIndication:
                return pictureLossIndicationReader_;
            case RtcpPayloadSpecificFeedbackMessageType::kFullIntraRequest:
                return fullIntraRequestReader_;
            case RtcpPayloadSpecificFeedbackMessageType::kApplicationLayerFeedback:
                return applicationLayerReader_;
            // A format with no case of its own, such as 7, still gets a reader, so callers need no
            // null check.
            default:
                return unknownReader_;
        }
    }

private:
    const RtcpUnknownPayloadSpecificFeedbackControlInformationReader unknownReader_;
    const RtcpPictureLossIndicationReader pictureLossIndicationReader_;
    const RtcpFullIntraRequestReader fullIntraRequestReader_;
    const RtcpApplicationLayerFeedbackControlInformationReader applicationLayerReader_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
