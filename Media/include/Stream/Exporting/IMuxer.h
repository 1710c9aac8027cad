#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Multiplexes several input streams into one stream.
class IMuxer {
public:
    struct Options {};

    virtual ~IMuxer() = default;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
