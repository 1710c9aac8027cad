#pragma once

#include "Sdk/Room/StreamType.h"

#include <string>

namespace tavrin {
namespace sdk {
namespace cli {

class StreamTypeLexicalConverter {
public:
    // "user", "presentation" or "audio" in any letter case; false with *value untouched otherwise.
    static bool TryFromString(const std::string& text, tavrin::room::StreamType* value);
};

}  // namespace cli
}  // namespace sdk
}  // namespace tavrin
