#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <memory>

namespace tavrin {
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace media {
namespace audio {
class IAudioSourceBuilder;
}  // namespace audio
namespace video {
class IVideoSourceBuilder;
}  // namespace video
}  // namespace media
namespace protocol {
namespace sdp {
class SdpStringReaderWriter;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace random {
class AlphaNumericRandomStringGenerator;
class UuidGenerator;
}  // namespace random
namespace webrtc {
class IStreamManager;
class SdpToolName;
}  // namespace webrtc
namespace media {
namespace stream {
namespace source {
namespace synthetic {

// Makes streams that publish a synthetic test pattern and test signal like any other stream origin.
class SyntheticSourceStreamFactory final {
public:
    SyntheticSourceStreamFactory(
        const std::shared_ptr<const generic::IFactory<audio::IAudioSourceBuilder, meta::TypeList<>>>&
            audioSourceBuilderFactory,
        const std::shared_ptr<const generic::IFactory<video::IVideoSourceBuilder, meta::TypeList<>>>&
            videoSourceBuilderFactory,
        const std::shared_ptr<webrtc::IStreamManager>& streamManager,
        const std::shared_ptr<random::UuidGenerator>& uuidGenerator,
        const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& alphaNumericRandomStringGenerator,
        const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
        const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
        const std::shared_ptr<const webrtc::SdpToolName>& sdpToolName,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory)
        : audioSourceBuilderFactory_(audioSourceBuilderFactory),
          videoSourceBuilderFactory_(videoSourceBuilderFactory),
          streamManager_(streamManager),
          uuidGenerator_(uuidGenerator),
          alphaNumericRandomStringGenerator_(alphaNumericRandomStringGenerator),
          ssrcGenerator_(ssrcGenerator),
          sdpStringReaderWriter_(sdpStringReaderWriter),
          sdpToolName_(sdpToolName),
          eventHandlerFactory_(eventHandlerFactory) {}

    const std::shared_ptr<const generic::IFactory<audio::IAudioSourceBuilder, meta::TypeList<>>>&
    GetAudioSourceBuilderFactory() const {
        return audioSourceBuilderFactory_;
    }
    const std::shared_ptr<const generic::IFactory<video::IVideoSourceBuilder, meta::TypeList<>>>&
    GetVideoSourceBuilderFactory() const {
        return videoSourceBuilderFactory_;
    }
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<const webrtc::SdpToolName>& GetSdpToolName() const { return sdpToolName_; }

private:
    const std::shared_ptr<const generic::IFactory<audio::IAudioSourceBuilder, meta::TypeList<>>>
        audioSourceBuilderFactory_;
    const std::shared_ptr<const generic::IFactory<video::IVideoSourceBuilder, meta::TypeList<>>>
        videoSourceBuilderFactory_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<random::UuidGenerator> uuidGenerator_;
    const std::shared_ptr<random::AlphaNumericRandomStringGenerator> alphaNumericRandomStringGenerator_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    const std::shared_ptr<const webrtc::SdpToolName> sdpToolName_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
};

}  // namespace synthetic
}  // namespace source
}  // namespace stream
}  // namespace media
}  // namespace tavrin
