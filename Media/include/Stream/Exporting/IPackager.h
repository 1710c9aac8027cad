#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Turns an input stream into packaged chunks.
class IPackager {
public:
    struct Options {};

    virtual ~IPackager() = default;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
