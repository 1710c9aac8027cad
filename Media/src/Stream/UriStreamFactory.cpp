#include "Media/Stream/UriStreamFactory.h"

#include "Common/System/TavrinException.h"

namespace tavrin {
namespace media {
namespace stream {

std::shared_ptr<UriStream> UriStreamFactory::CreateUriStream(const std::string& uri) const {
    throw system::TavrinException("UriStreamFactory cannot read URI streams yet: [" + uri + "]", __FILE__, __LINE__);
}

}  // namespace stream
}  // namespace media
}  // namespace tavrin
