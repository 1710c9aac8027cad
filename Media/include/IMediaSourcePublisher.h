#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace webrtc {
class IMediaStreamTrack;
}  // namespace webrtc
namespace media {

class IMediaSource;
class IPayloadPipelineObserver;
class ISourceDeviceInfo;
// Defined with the SDK's media types; declared here so that publishers need not see them.
enum class SourceDeviceCapability : int32_t;
class SourceDeviceConstraintSet;

// Publishes the local media of a source device into media stream tracks.
class IMediaSourcePublisher {
public:
    using Constraints = std::unordered_map<SourceDeviceCapability, SourceDeviceConstraintSet>;

    virtual ~IMediaSourcePublisher() = default;

    // Builds a capture source of the device under the constraints that delivers one of the accepted
    // protocols (in the caller's order of preference), connects it to the track, with the observer on its
    // capture pipeline when one is given, and stores it in *source when source is not null. False when no
    // such source can be built for the device and media type.
    virtual bool TryPublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                              const pipeline::MediaType& mediaType,
                              std::initializer_list<pipeline::MediaProtocol> acceptableOutputSampleTypes,
                              const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice,
                              const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer,
                              const Constraints& constraints, std::shared_ptr<IMediaSource>* source) = 0;
};

}  // namespace media
}  // namespace tavrin
