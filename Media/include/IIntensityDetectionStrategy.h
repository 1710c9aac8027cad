#pragma once

namespace tavrin {
namespace media {

// Measures how loud (audio) or how much in motion (video) a payload's media is.
class IIntensityDetectionStrategy {
public:
    virtual ~IIntensityDetectionStrategy() = default;
};

}  // namespace media
}  // namespace tavrin
