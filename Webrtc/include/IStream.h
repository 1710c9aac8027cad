#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Disposable/IDisposableCollection.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/BitRate/BitRateOverride.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Protocol/Rtcp/TemporaryMaximumMediaStreamBitRateRequest.h"
#include "Protocol/Rtp/NewFrame.h"
#include "Protocol/Rtp/StreamIdentifier.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/StreamDataState.h"
#include "Webrtc/StreamMuteState.h"
#include "Webrtc/StreamStateType.h"

#include <boost/optional.hpp>
#include <boost/uuid/uuid.hpp>

#include <memory>

namespace tavrin {
namespace webrtc {

class IStreamSubscription;

// A listener of one kind of stream event: true while its target lives, false to be dropped.
template <typename T>
using StreamListener = typename event::EventHandler<const T&>::InternalDelegateType;

// One RTP stream of the in-process bus: what its origin and its subscriptions have in common.
// Registrations last until their disposable is disposed or destroyed; listeners run on the
// publishing thread, and every publication has reached every current listener when it returns.
class IStream : public system::IPrintable,
                public disposable::IDisposableCollection,
                public disposable::IWrappableInDisposable {
public:
    ~IStream() override = default;

    virtual protocol::rtp::StreamIdentifier GetStreamId() const = 0;
    // On a subscription, the description fixed when it was created.
    virtual std::shared_ptr<protocol::sdp::Sdp> GetSdp() const = 0;
    // On a subscription, its own state.
    virtual StreamStateType GetState() const = 0;
    // On a subscription, its effective mute state.
    virtual StreamMuteState GetMuteState() const = 0;
    virtual void SetMuteState(const StreamMuteState& muteState) = 0;
    virtual void Close() = 0;

    virtual std::unique_ptr<disposable::IDisposable> RegisterOnStateChangeHandler(
        const StreamListener<StreamStateType>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterSenderReportHandler(
        const StreamListener<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterKeyFrameRequestObserver(
        const StreamListener<protocol::rtcp::KeyFrameRequest>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterTemporaryMaximumMediaStreamBitRateRequestObserver(
        const StreamListener<protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable>
    RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
        const StreamListener<protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterStreamMuteStateObserver(
        const StreamListener<StreamMuteState>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterStreamDataStateChangeObserver(
        const StreamListener<StreamDataState>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterBitRateOverrideObserver(
        const StreamListener<protocol::bitrate::BitRateOverride>& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterNewFrameObserver(
        const StreamListener<protocol::rtp::NewFrame>& listener) = 0;

    virtual void PublishTemporaryMaximumMediaStreamBitRate(
        const protocol::rtcp::TemporaryMaximumMediaStreamBitRateRequest& request) = 0;
    virtual void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) = 0;
    virtual void PublishStreamDataStateChange(const StreamDataState& dataState) = 0;
    virtual void PublishBitRateOverride(const protocol::bitrate::BitRateOverride& bitRateOverride) = 0;

    // logger: for the logging decorator of the new subscription; identifier and dispatcher serve
    // switching streams only; sdpSnippet replaces the description the subscription reports.
    virtual std::shared_ptr<IStreamSubscription> CreateStreamSubscription(
        const boost::optional<std::shared_ptr<logging::Logger>>& logger,
        const boost::optional<boost::uuids::uuid>& identifier,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher,
        const boost::optional<std::shared_ptr<protocol::sdp::Sdp>>& sdpSnippet) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
