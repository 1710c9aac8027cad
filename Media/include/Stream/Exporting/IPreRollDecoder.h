#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Decodes the pre-roll of an input stream so that play starts at the wanted point.
class IPreRollDecoder {
public:
    struct Options {};

    virtual ~IPreRollDecoder() = default;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
