/*
 * Declares the observer side of a stream subscription, built like IRtcpDestinationOrigin: register
 * a delegate, hold the returned disposable, drop it to stop. Sender reports, receiver reports and
 * bit-rate requests use the same delegate types in both interfaces, while goodbyes and the Tavrin
 * notification can be observed only here.
 */
#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/ReceiverReport.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Protocol/Rtcp/TemporaryMaximumMediaStreamBitRateRequest.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// How the RTCP sending side observes one stream subscription. Each registration lasts until its disposable
// is disposed or destroyed; listeners run on the publishing thread.
class IRtcpDestinationSubscription {
public:
    // Needed because this interface has no base class to supply a virtual destructor, and
    // implementations may be deleted through it.
    virtual ~IRtcpDestinationSubscription() = default;

    virtual std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const event::EventHandler<const std::shared_ptr<parsing::RtcpSenderReportPacket>&>::InternalDelegateType&
            listener) = 0;
    // The packet has the type that IRtcpMessageGenerator::TryGenerateGoodbye accepts, so a
    // listener can pass it on unchanged.
    virtual std::unique_ptr<disposable::IDisposable> RegisterByeHandler(
        const event::EventHandler<const std::shared_ptr<parsing::RtcpGoodbyePacket>&>::InternalDelegateType&
            listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterReceiverReportHandler(
        const event::EventHandler<const ReceiverReport&>::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const event::EventHandler<const TemporaryMaximumMediaStreamBitRateRequest&>::InternalDelegateType&
            listener) = 0;
    // IRtcpMessageGenerator takes this same notification type and queues it for the next sender
    // report, so passing one on there does not yield a message by itself.
    virtual std::unique_ptr<disposable::IDisposable>
    RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const event::EventHandler<const TavrinTemporaryMaximumMediaStreamBitRateNotification&>::InternalDelegateType&
            listener) = 0;
    virtual rtp::StreamIdentifier GetIdentifier() const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
