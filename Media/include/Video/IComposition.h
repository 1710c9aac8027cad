#pragma once

namespace tavrin {
namespace media {
namespace video {

// One video composition: several input streams laid out into one output stream.
class IComposition {
public:
    struct Options {};

    virtual ~IComposition() = default;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
