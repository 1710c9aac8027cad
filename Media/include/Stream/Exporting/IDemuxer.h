#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Splits a multiplexed input stream into its elementary media.
class IDemuxer {
public:
    struct Options {};

    virtual ~IDemuxer() = default;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
