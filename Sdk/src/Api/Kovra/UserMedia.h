#pragma once

#include "Api/Kovra/KovraInfo.h"

#include "Sdk/Kovra/UserMediaOptions.h"

#include "Media/ISourceDeviceInfo.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/SourceDeviceFacingMode.h"

#include <boost/optional.hpp>

#include <memory>
#include <string>

namespace tavrin {
namespace media {
class IPayloadPipelineObserver;
}  // namespace media
namespace peer {
class CommonObjectFactory;
class MediaObjectFactory;
class SdpObjectFactory;
class WebrtcObjectFactory;
}  // namespace peer
namespace protocol {
namespace sdp {
class Sdp;
}  // namespace sdp
}  // namespace protocol
namespace sdk {
namespace api {
class BitRateOverridePublisherFactory;
class SdkContext;
namespace kovra {
class IRendererFactory;
class PayloadPipelineObserverManagerBuilderFactory;

// Turns an application's request for local media into running capture: it describes the request,
// chooses a capture device per track and sets the sources up. Holds no lock: the session makes its
// requests one at a time.
class UserMedia {
public:
    UserMedia(const std::shared_ptr<const peer::CommonObjectFactory>& commonObjectFactory,
              const std::shared_ptr<const peer::SdpObjectFactory>& sdpObjectFactory,
              const std::shared_ptr<const peer::WebrtcObjectFactory>& webrtcObjectFactory,
              const std::shared_ptr<const peer::MediaObjectFactory>& mediaObjectFactory,
              const std::shared_ptr<SdkContext>& sdkContext,
              const std::shared_ptr<const IRendererFactory>& firstRendererFactory,
              const std::shared_ptr<const IRendererFactory>& secondRendererFactory,
              const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>&
                  payloadPipelineObserverManagerBuilderFactory,
              const std::shared_ptr<const BitRateOverridePublisherFactory>& bitRateOverridePublisherFactory,
              const boost::optional<std::string>& audioDeviceWildcard,
              const boost::optional<std::string>& videoDeviceWildcard);
    ~UserMedia();

    // The local description of a request: raw PCM audio and NV12 video (H.264 from the MPEG-TS socket
    // device), one media section per enabled track. Throws TavrinException when the text does not parse.
    std::shared_ptr<tavrin::protocol::sdp::Sdp> GenerateSdp(const tavrin::kovra::UserMediaOptions& options,
                                                            const KovraInfo& info) const;

    // The capture device of one track: a disabled track takes the last device; otherwise the
    // wildcard (an index or a part of the name), then the device id, then the facing mode decide.
    // Throws TavrinException when no device qualifies.
    std::shared_ptr<const media::ISourceDeviceInfo> GetSourceDevice(
        const pipeline::MediaType& mediaType, bool enabled,
        const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode, const std::string& deviceId,
        const boost::optional<std::string>& wildcard) const;

private:
    const std::shared_ptr<const peer::CommonObjectFactory> commonObjectFactory_;
    const std::shared_ptr<const peer::SdpObjectFactory> sdpObjectFactory_;
    const std::shared_ptr<const peer::WebrtcObjectFactory> webrtcObjectFactory_;
    const std::shared_ptr<const peer::MediaObjectFactory> mediaObjectFactory_;
    const std::shared_ptr<SdkContext> sdkContext_;
    const std::shared_ptr<const IRendererFactory> firstRendererFactory_;
    const std::shared_ptr<const IRendererFactory> secondRendererFactory_;
    const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>
        payloadPipelineObserverManagerBuilderFactory_;
    const std::shared_ptr<const BitRateOverridePublisherFactory> bitRateOverridePublisherFactory_;
    const boost::optional<std::string> audioDeviceWildcard_;
    const boost::optional<std::string> videoDeviceWildcard_;
    std::shared_ptr<media::IPayloadPipelineObserver> videoPayloadPipelineObserver_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
