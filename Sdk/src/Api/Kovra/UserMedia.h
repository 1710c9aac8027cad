#pragma once

#include "Api/Protocol/KovraInfo.h"

#include "Sdk/Common/RequestStatus.h"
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
namespace system {
class Uri;
}  // namespace system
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
namespace kovra {
class BitRateOverridePublisherFactory;
class ISdkContext;
}  // namespace kovra
namespace kovra {
class IRendererFactory;
class PayloadPipelineObserverManagerBuilderFactory;
class UserMediaStream;

// Turns an application's request for local media into running capture: it describes the request,
// chooses a capture device per track and sets the sources up. Holds no lock: the session makes its
// requests one at a time.
class UserMedia {
public:
    UserMedia(const std::shared_ptr<const peer::CommonObjectFactory>& commonObjectFactory,
              const std::shared_ptr<const peer::SdpObjectFactory>& sdpObjectFactory,
              const std::shared_ptr<const peer::WebrtcObjectFactory>& webrtcObjectFactory,
              const std::shared_ptr<const peer::MediaObjectFactory>& mediaObjectFactory,
              const std::shared_ptr<ISdkContext>& sdkContext,
              const std::shared_ptr<const IRendererFactory>& firstRendererFactory,
              const std::shared_ptr<const IRendererFactory>& secondRendererFactory,
              const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>&
                  payloadPipelineObserverManagerBuilderFactory,
              const std::shared_ptr<const BitRateOverridePublisherFactory>& bitRateOverridePublisherFactory,
              const boost::optional<std::string>& audioDeviceWildcard,
              const boost::optional<std::string>& videoDeviceWildcard);
    ~UserMedia();

    // Selects a device per enabled track, publishes a capture source of it into the track of the local
    // description, sets the sources' preferences and starts them. 200 with *stream set; otherwise the
    // failure status with *stream untouched: 400 for options without a track or a named device that is
    // not there, 500 for an internal failure, a source's start status converted. A request that fails
    // after starting a source stops it again.
    tavrin::common::RequestStatus TryGetDefaultUserMedia(const tavrin::kovra::UserMediaOptions& options,
                                                         const api::protocol::KovraInfo& info,
                                                         std::shared_ptr<UserMediaStream>* stream,
                                                         const system::Uri& uri) const;

    // The local description of a request: raw PCM audio and NV12 video (H.264 from the MPEG-TS socket
    // device), one media section per enabled track. Throws TavrinException when the text does not parse.
    std::shared_ptr<tavrin::protocol::sdp::Sdp> GenerateSdp(const tavrin::kovra::UserMediaOptions& options,
                                                            const api::protocol::KovraInfo& info) const;

    // The capture device of one track: a disabled track takes the last device; otherwise the
    // wildcard (an index or a part of the name), then the device id, then the facing mode decide.
    // Throws TavrinException when no device qualifies.
    std::shared_ptr<const media::ISourceDeviceInfo> GetSourceDevice(
        const pipeline::MediaType& mediaType, bool enabled,
        const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode, const std::string& deviceId,
        const boost::optional<std::string>& wildcard) const;

private:
    // The device of one enabled track, or the status that answers the request when there is none.
    boost::optional<tavrin::common::RequestStatus> TrySelectSourceDevice(
        const pipeline::MediaType& mediaType, const tavrin::kovra::MediaTrackOptions& options,
        const boost::optional<std::string>& wildcard, std::shared_ptr<const media::ISourceDeviceInfo>* device) const;

    const std::shared_ptr<const peer::CommonObjectFactory> commonObjectFactory_;
    const std::shared_ptr<const peer::SdpObjectFactory> sdpObjectFactory_;
    const std::shared_ptr<const peer::WebrtcObjectFactory> webrtcObjectFactory_;
    const std::shared_ptr<const peer::MediaObjectFactory> mediaObjectFactory_;
    const std::shared_ptr<ISdkContext> sdkContext_;
    const std::shared_ptr<const IRendererFactory> firstRendererFactory_;
    const std::shared_ptr<const IRendererFactory> secondRendererFactory_;
    const std::shared_ptr<const PayloadPipelineObserverManagerBuilderFactory>
        payloadPipelineObserverManagerBuilderFactory_;
    const std::shared_ptr<const BitRateOverridePublisherFactory> bitRateOverridePublisherFactory_;
    const boost::optional<std::string> audioDeviceWildcard_;
    const boost::optional<std::string> videoDeviceWildcard_;
    // Replaced by every request with video; written only on the session's API dispatcher.
    mutable std::shared_ptr<media::IPayloadPipelineObserver> videoPayloadPipelineObserver_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
