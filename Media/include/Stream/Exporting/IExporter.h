#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Exports an input stream out of the process.
class IExporter {
public:
    struct Options {};

    virtual ~IExporter() = default;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
