#pragma once

namespace tavrin {
namespace media {

// Builds the service that keeps the audio and video of one stream in step.
class ISynchronizationServiceBuilder {
public:
    virtual ~ISynchronizationServiceBuilder() = default;
};

}  // namespace media
}  // namespace tavrin
