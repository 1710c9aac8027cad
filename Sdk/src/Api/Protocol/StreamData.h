#pragma once

#include "Sdk/Room/StreamType.h"
#include "Sdk/Room/TrackState.h"

#include <ostream>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

// One stream of a room member. Its printer writes the values of token parameters in the URI as "***".
struct StreamData {
    tavrin::room::StreamType Type = tavrin::room::StreamType::User;
    std::string Uri;
    tavrin::room::TrackState AudioState = tavrin::room::TrackState::TrackEnabled;
    tavrin::room::TrackState VideoState = tavrin::room::TrackState::TrackEnabled;
};

std::ostream& operator<<(std::ostream& stream, const StreamData& data);

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
