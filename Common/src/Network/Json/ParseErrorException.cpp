#include "Common/Network/Json/ParseErrorException.h"

namespace tavrin {
namespace network {
namespace json {

ParseErrorException::ParseErrorException(boost::string_view message, boost::string_view place)
    : TavrinException(Format(message, place), "", 0),
      message_(message.to_string()),
      place_(place.to_string()),
      text_(Format(message, place)) {}

std::string ParseErrorException::Format(boost::string_view message, boost::string_view place) {
    if (message.empty() && place.empty()) {
        return std::string();
    }
    std::string text = "JSON parse error: [";
    text.append(message.data(), message.size());
    text += "]";
    if (!place.empty()) {
        text += ", error place: [";
        text.append(place.data(), place.size());
        text += "]";
    }
    return text;
}

const char* ParseErrorException::what() const noexcept {
    return text_.c_str();
}

}  // namespace json
}  // namespace network
}  // namespace tavrin
