#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Flags the payloads of an input stream that lie before or after the wanted range.
class IPrePostRollFlagger {
public:
    struct Options {};

    virtual ~IPrePostRollFlagger() = default;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
