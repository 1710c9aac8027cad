#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadIdentifier.h"

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace media {

class IMediaSource;
class ISourceDeviceInfo;

// Collects the settings of one local media source and builds it. Every With operation stores its
// value, replacing an earlier one, and returns the builder so that calls chain.
class IMediaSourceBuilder {
public:
    virtual ~IMediaSourceBuilder() = default;

    virtual IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) = 0;
    virtual IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) = 0;
    virtual IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) = 0;
    virtual IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) = 0;
    virtual std::shared_ptr<IMediaSource> BuildMediaSource() const = 0;
};

}  // namespace media
}  // namespace tavrin
