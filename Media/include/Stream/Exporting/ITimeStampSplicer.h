#pragma once

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Splices the time stamps of an input stream into one continuous line.
class ITimeStampSplicer {
public:
    struct Options {};

    virtual ~ITimeStampSplicer() = default;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
