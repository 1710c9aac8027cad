#pragma once

#include <memory>

namespace tavrin {
namespace webrtc {
class IStreamOrigin;
}  // namespace webrtc
namespace media {
class IPayloadProvider;

namespace stream {

// A track: the origin that carries it and the provider that produces its frames.
struct StreamAndPayloadProvider {
    std::shared_ptr<webrtc::IStreamOrigin> streamOrigin;
    std::shared_ptr<IPayloadProvider> payloadProvider;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
