#pragma once

#include "Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRateReader.h"
#include "Rtcp/Parsing/RtcpUnknownApplicationLayerFeedbackControlInformationReader.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The readers of application-layer feedback: those asked in order (the REMB reader alone) and the
// one that reads whatever none of them takes.
class RtcpApplicationLayerFeedbackControlInformationReaderProvider {
public:
    RtcpApplicationLayerFeedbackControlInformationReaderProvider()
        : unknownReader_(std::make_shared<const RtcpUnknownApplicationLayerFeedbackControlInformationReader>()),
          receiverEstimatedMaximumBitRateReader_(std::make_shared<const RtcpReceiverEstimatedMaximumBitRateReader>()),
          readers_{receiverEstimatedMaximumBitRateReader_} {}

    const std::vector<std::shared_ptr<const IRtcpApplicationLayerFeedbackControlInformationReader>>& GetReaders()
        const {
        return readers_;
    }
    const IRtcpApplicationLayerFeedbackControlInformationReader& GetUnknownReader() const { return *unknownReader_; }

private:
    const std::shared_ptr<const RtcpUnknownApplicationLayerFeedbackControlInformationReader> unknownReader_;
    const std::shared_ptr<const RtcpReceiverEstimatedMaximumBitRateReader> receiverEstimatedMaximumBitRateReader_;
    const std::vector<std::shared_ptr<const IRtcpApplicationLayerFeedbackControlInformationReader>> readers_;
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
