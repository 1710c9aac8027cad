#pragma once

namespace tavrin {
namespace media {

// Creates publishing media sources and publishes them into media stream tracks.
class IPublishingMediaSourceFactory {
public:
    virtual ~IPublishingMediaSourceFactory() = default;
};

}  // namespace media
}  // namespace tavrin
