#pragma once

#include "Sdk/Common/Observable.h"
#include "Sdk/Room/StreamType.h"
#include "Sdk/Room/TrackState.h"

#include <memory>
#include <ostream>
#include <string>

namespace tavrin {
namespace room {

// One stream a room member publishes: a fixed URI and type, and the states of its two tracks.
class Stream {
public:
    virtual ~Stream() = default;

    virtual const std::string& GetStreamUri() const = 0;
    virtual const StreamType& GetStreamType() const = 0;
    // The properties themselves: whoever holds one can read, observe and set it.
    virtual std::shared_ptr<common::Observable<TrackState>> GetObservableAudioState() const = 0;
    virtual std::shared_ptr<common::Observable<TrackState>> GetObservableVideoState() const = 0;
};

// Handles are equal when they hold the same object (two empty ones too), or two streams of the same type
// and URI; track states are not compared.
bool operator==(const std::shared_ptr<Stream>& left, const std::shared_ptr<Stream>& right);

// "Stream[Uri=..., Type=..., AudioState=..., VideoState=...]": the current track states, and the URI with the
// value of every token parameter ("streamToken", "streamTokenForLiveStream", ...) written as "***".
std::ostream& operator<<(std::ostream& stream, const Stream& value);

}  // namespace room
}  // namespace tavrin
