#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/SdpMediaValueType.h"
#include "Webrtc/IStream.h"
#include "Webrtc/MediaStreamTrackReadyState.h"

#include <boost/optional.hpp>
#include <boost/uuid/uuid.hpp>

#include <memory>
#include <string>

namespace tavrin {
namespace webrtc {

// One kind of media of a media stream: an identity, an enabled switch, mute events and a ready
// state over exactly one in-process stream. Any thread may call it.
class IMediaStreamTrack : public system::IPrintable {
public:
    using TrackEventHandler = event::EventHandler<const std::shared_ptr<IMediaStreamTrack>&>;

    ~IMediaStreamTrack() override = default;

    virtual protocol::sdp::SdpMediaValueType GetKind() const = 0;
    virtual boost::uuids::uuid GetId() const = 0;
    virtual const boost::optional<std::string>& GetLabel() const = 0;
    virtual bool IsEnabled() const = 0;
    // Disabling mutes the stream, enabling unmutes it; setting the current value does nothing.
    virtual void SetEnabled(bool enabled) = 0;
    // Follows the stream's mute state, whoever changed it.
    virtual bool IsMuted() const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnMuteHandler(
        const TrackEventHandler::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnUnMuteHandler(
        const TrackEventHandler::InternalDelegateType& listener) = 0;
    virtual MediaStreamTrackReadyState GetReadyState() const = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnStartedHandler(
        const TrackEventHandler::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const TrackEventHandler::InternalDelegateType& listener) = 0;
    // A live track over a new subscription to the same stream, with an id of its own.
    virtual std::shared_ptr<IMediaStreamTrack> Clone() const = 0;
    // Ends the track once and closes its stream at every call.
    virtual void Stop() = 0;
    virtual std::shared_ptr<IStream> GetIStream() const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
