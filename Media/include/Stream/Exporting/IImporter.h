#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Reads media from the source given in its options and publishes it as a stream.
class IImporter {
public:
    struct Options {};

    virtual ~IImporter() = default;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
