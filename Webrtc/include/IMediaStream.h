#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/System/IPrintable.h"
#include "Webrtc/IMediaStreamTrack.h"

#include <boost/uuid/uuid.hpp>

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {

// The tracks that belong together on a peer connection. Ends once all its tracks have ended or it
// is stopped; an ended stream refuses changes to its tracks. Any thread may call it; events are
// raised on the calling thread with no lock held.
class IMediaStream : public system::IPrintable {
public:
    using Tracks = std::vector<std::shared_ptr<IMediaStreamTrack>>;
    using EndedEventHandler = event::EventHandler<const std::shared_ptr<IMediaStream>&>;
    using TrackEventHandler =
        event::EventHandler<const std::shared_ptr<IMediaStream>&, const std::shared_ptr<IMediaStreamTrack>&>;

    ~IMediaStream() override = default;

    virtual boost::uuids::uuid GetId() const = 0;
    virtual boost::uuids::uuid GetLabel() const = 0;
    virtual Tracks GetAudioTracks() const = 0;
    virtual Tracks GetVideoTracks() const = 0;
    virtual Tracks GetApplicationTracks() const = 0;
    virtual Tracks GetTracks() const = 0;
    // Empty when the stream holds no track of that id.
    virtual std::shared_ptr<IMediaStreamTrack> GetTrackById(boost::uuids::uuid id) const = 0;
    // Throw TavrinException on an ended stream.
    virtual void AddTrack(const std::shared_ptr<IMediaStreamTrack>& track) = 0;
    virtual void RemoveTrack(const std::shared_ptr<IMediaStreamTrack>& track) = 0;
    virtual std::shared_ptr<IMediaStream> Clone() const = 0;
    virtual bool IsEnded() const = 0;
    virtual void Stop() = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnEndedHandler(
        const EndedEventHandler::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnAddTrackHandler(
        const TrackEventHandler::InternalDelegateType& listener) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterOnRemoveTrackHandler(
        const TrackEventHandler::InternalDelegateType& listener) = 0;
};

}  // namespace webrtc
}  // namespace tavrin
