#pragma once

namespace tavrin {
namespace media {
namespace video {

// Makes the filters that mark the fragments of video payloads.
class IFragmentMarkerGeneratorFilterFactory {
public:
    virtual ~IFragmentMarkerGeneratorFilterFactory() = default;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
