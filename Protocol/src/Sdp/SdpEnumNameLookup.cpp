#include "Protocol/Sdp/SdpEnumNameLookup.h"

#include <strings.h>

namespace tavrin {
namespace protocol {
namespace sdp {

std::size_t SdpEnumNameLookup::Find(std::string_view text, const std::string_view* names, std::size_t count,
                                    bool* exact) {
    // A text holding a NUL matches no name: strncasecmp meets it against a byte of the name, which
    // holds none, and tells them apart.
    for (std::size_t index = 0; index < count; ++index) {
        const std::string_view name = names[index];
        if (name.size() == text.size() && strncasecmp(text.data(), name.data(), text.size()) == 0) {
            *exact = text == name;
            return index;
        }
    }
    return count;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
