#pragma once

#include "Rtcp/Parsing/RtcpHeaderReader.h"
#include "Rtcp/Parsing/RtcpSenderSsrcReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// The shared common-header and sender-SSRC readers; the same instances on every call.
class RtcpHeaderReaderFactory {
public:
    const std::shared_ptr<const RtcpHeaderReader>& GetRtcpHeaderReader() const { return headerReader_; }
    const std::shared_ptr<const RtcpSenderSsrcReader>& GetRtcpSenderSsrcReader() const { return senderSsrcReader_; }

private:
    const std::shared_ptr<const RtcpHeaderReader> headerReader_ = std::make_shared<RtcpHeaderReader>();
    const std::shared_ptr<const RtcpSenderSsrcReader> senderSsrcReader_ = std::make_shared<RtcpSenderSsrcReader>();
};

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
