#include "Api/Express/ConditionalPublisherPlaceholderStreamUri.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

system::Uri ConditionalPublisherPlaceholderStreamUri::ToUri() const {
    // Starts from a std::string because two character pointers cannot be added.
    return system::Uri(std::string("placeholderstream://") + kHostMarker + "/" + identifier_);
}

void ConditionalPublisherPlaceholderStreamUri::Print(std::ostream* stream) const {
    *stream << ToUri().GetText();
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
