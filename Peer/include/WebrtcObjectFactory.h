#pragma once

#include <memory>

namespace tavrin {
namespace webrtc {
class IDestinationPipelineHeadFactory;
class IStreamManager;
class IStreamTranscoderFactory;
class MediaStreamFactory;
class SdpToolName;
class StreamAdapterFactory;
class StreamFactory;
class ThreadDispatchedStreamManager;
}  // namespace webrtc
namespace peer {

// The shared stream and peer-connection services, one set per SDK context. Whoever builds the context
// fills the members; the media object factory reads them, and the SDK context then gives it the
// media layer's transcoder factory and transcoding destination pipeline head factory.
class WebrtcObjectFactory {
public:
    std::shared_ptr<webrtc::StreamAdapterFactory> streamAdapterFactory_;
    std::shared_ptr<webrtc::ThreadDispatchedStreamManager> threadDispatchedStreamManager_;
    std::shared_ptr<webrtc::IDestinationPipelineHeadFactory> destinationPipelineHeadFactory_;
    std::shared_ptr<webrtc::StreamFactory> streamFactory_;
    std::shared_ptr<webrtc::IStreamManager> streamManager_;
    std::shared_ptr<webrtc::MediaStreamFactory> mediaStreamFactory_;
    std::shared_ptr<const webrtc::SdpToolName> sdpToolName_;
    std::shared_ptr<webrtc::IStreamTranscoderFactory> streamTranscoderFactory_;
};

}  // namespace peer
}  // namespace tavrin
