#include "Protocol/Sdp/SdpBool.h"

#include <strings.h>

#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {

std::ostream& operator<<(std::ostream& stream, SdpBool value) {
    return stream << (value.GetValue() ? "true" : "false");
}

std::istream& operator>>(std::istream& stream, SdpBool& value) {
    std::string word;
    if (!(stream >> word)) {
        return stream;
    }
    if (strcasecmp(word.c_str(), "true") == 0 || word == "1") {
        value = SdpBool(true);
    } else if (strcasecmp(word.c_str(), "false") == 0 || word == "0") {
        value = SdpBool(false);
    } else {
        stream.setstate(std::ios_base::failbit);
    }
    return stream;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
