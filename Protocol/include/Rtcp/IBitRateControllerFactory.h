#pragma once

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Logging/Logger.h"
#include "Protocol/BitRate/BitRateControlsType.h"
#include "Protocol/BitRate/IBitRateControllerEventHandler.h"
#include "Protocol/Rtcp/IRtcpDestinationOrigin.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Builds the bit-rate control of one sent stream: its receivers' store, the calculation event and a
// controller whose strategy chain takes its parameters from the media section's x-bitrate-strategy
// lines (or its session's). Hold the result wrapped in a disposable; disposing it stops the control.
class IBitRateControllerFactory {
public:
    virtual ~IBitRateControllerFactory() = default;

    // Each throws TavrinException when a value of the controls is unset.
    virtual std::shared_ptr<disposable::IWrappableInDisposable> CreateBitRateControllerForRelay(
        const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
        const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
    virtual std::shared_ptr<disposable::IWrappableInDisposable> CreateBitRateControllerForOrigin(
        const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
        const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
    virtual std::shared_ptr<disposable::IWrappableInDisposable> CreateBitRateControllerForMbr(
        const std::shared_ptr<sdp::SdpMedia>& media, const rtp::parsing::RtpSsrc& ssrc,
        const bitrate::BitRateControlsType& controls, const std::shared_ptr<IRtcpDestinationOrigin>& origin,
        const std::shared_ptr<bitrate::IBitRateControllerEventHandler>& eventHandler,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
