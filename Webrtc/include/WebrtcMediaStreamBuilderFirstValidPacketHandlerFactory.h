#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Sdp/SdpAdjuster.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// What every first-valid-packet handler of the media-stream builders shares.
struct WebrtcMediaStreamBuilderFirstValidPacketHandlerFactory {
    std::shared_ptr<const protocol::sdp::SdpBuilderFactory> sdpBuilderFactory;
    std::shared_ptr<const protocol::sdp::SdpAdjuster> sdpAdjuster;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory;
};

}  // namespace webrtc
}  // namespace tavrin
