#pragma once

namespace tavrin {
namespace media {
namespace video {

// Makes providers of video frames (test patterns, single colours, placeholders).
class IVideoPayloadProviderFactory {
public:
    virtual ~IVideoPayloadProviderFactory() = default;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
