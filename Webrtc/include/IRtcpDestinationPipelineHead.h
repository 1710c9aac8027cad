#pragma once

#include "Common/Threading/IFuture.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// The RTCP destination pipeline head of one stream, as the media-stream builder keeps it: its
// initialisation future resolves once the head's RTCP pipelines exist.
class IRtcpDestinationPipelineHead {
public:
    virtual ~IRtcpDestinationPipelineHead() = default;

    virtual std::shared_ptr<threading::IFuture<void>> GetInitializationFuture() const = 0;
    virtual protocol::rtp::StreamIdentifier GetStreamIdentifier() const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
