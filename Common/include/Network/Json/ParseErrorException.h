#pragma once

#include "Common/System/TavrinException.h"

#include <boost/utility/string_view.hpp>

#include <string>

namespace tavrin {
namespace network {
namespace json {

// JSON text that cannot be read as the caller expects it. Its text says what failed and where, and
// what() returns it as it stands: no source file or line is put in front of it.
class ParseErrorException : public system::TavrinException {
public:
    ParseErrorException(boost::string_view message, boost::string_view place);

    // "JSON parse error: [<message>]" and, with a place, ", error place: [<place>]"; empty when both are.
    static std::string Format(boost::string_view message, boost::string_view place);

    const char* what() const noexcept override;

    // The parts of the text, for callers that must not repeat a place quoting input that may be secret.
    const std::string& GetMessage() const { return message_; }
    const std::string& GetPlace() const { return place_; }

private:
    std::string message_;
    std::string place_;
    std::string text_;
};

}  // namespace json
}  // namespace network
}  // namespace tavrin
