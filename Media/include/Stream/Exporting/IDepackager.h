#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Turns packaged chunks back into the payloads of a stream.
class IDepackager {
public:
    struct Options {};

    virtual ~IDepackager() = default;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
