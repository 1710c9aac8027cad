#pragma once

#include "Common/System/TavrinException.h"

#include <string>

namespace tavrin {
namespace media {

// The failure of building a processed stream. Its text is the throwing operation's signature,
// ", line ", the line, ": " and the message.
class ProcessedStreamException : public system::TavrinException {
public:
    ProcessedStreamException(const std::string& signature, int line, const std::string& message)
        : TavrinException(message, signature.c_str(), line),
          text_(signature + ", line " + std::to_string(line) + ": " + message) {}

    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

}  // namespace media
}  // namespace tavrin
