#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Releases the payloads of an input stream at their real-time rate.
class IRateRegulator {
public:
    struct Options {};

    virtual ~IRateRegulator() = default;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
