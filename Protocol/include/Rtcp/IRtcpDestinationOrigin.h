/*
 * Declares the observer side of a stream origin: one registration method per kind of event, plus
 * the origin's identifier. A caller passes a delegate of the matching event type and gets back a
 * disposable that stands for the registration, so it has to store that result for as long as it
 * wants events. The bit-rate controller factories take this interface as a parameter, and the
 * pipeline head initialization hands it on to its callbacks.
 */
#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/System/IPrintable.h"
#include "Protocol/BitRate/BitRateOverride.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/ReceiverReport.h"
#include "Protocol/Rtcp/TemporaryMaximumMediaStreamBitRateRequest.h"
#include "Protocol/Rtp/Nack.h"
#include "Protocol/Rtp/NewFrame.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// How the RTCP sending side and the bit-rate controllers observe one stream origin. Each registration
// lasts until its disposable is disposed or destroyed; listeners run on the publishing thread.
class IRtcpDestinationOrigin : public system::IPrintable {
public:
    // Discarding the returned pointer destroys the disposable at once and so ends the
    // registration. The report arrives as a shared pointer, which a listener can copy to keep the
    // packet after the call.
    virtual std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const event::EventHandler<const std::shared_ptr<parsing::RtcpSenderReportPacket>&>::InternalDelegateType&
            listener) = 0;
    // The report comes by const reference, so a listener that needs it later should copy the
    // values and not keep the address.
    virtual std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const event::EventHandler<const ReceiverReport&>::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const event::EventHandler<const KeyFrameRequest&>::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterNackObserver(
        const event::EventHandler<const rtp::Nack&>::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const event::EventHandler<const TemporaryMaximumMediaStreamBitRateRequest&>::InternalDelegateType&
            listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
        const event::EventHandler<const rtp::NewFrame&>::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const event::EventHandler<const bitrate::BitRateOverride&>::InternalDelegateType& listener) = 0;
    // Returned by value, so the result stays usable after the origin is gone.
    virtual rtp::StreamIdentifier GetIdentifier() const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
