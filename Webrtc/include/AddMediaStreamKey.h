#pragma once

#include "Protocol/Rtp/StreamIdentifier.h"

namespace tavrin {
namespace webrtc {

// Names a stream held by the stream manager for an add-stream request.
struct AddMediaStreamKey {
    protocol::rtp::StreamIdentifier streamIdentifier;
};

}  // namespace webrtc
}  // namespace tavrin
