#pragma once

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace stream {

class UriStream;

// Makes the streams whose media is read from a URI.
class IUriStreamFactory {
public:
    virtual ~IUriStreamFactory() = default;

    virtual std::shared_ptr<UriStream> CreateUriStream(const std::string& uri) const = 0;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
