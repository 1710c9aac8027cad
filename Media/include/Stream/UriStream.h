#pragma once

namespace tavrin {
namespace media {
namespace stream {

// A stream origin whose media is read from a URI.
class UriStream final {};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
