#pragma once

#include <string>

namespace tavrin {
namespace media {
namespace audio {

// Texts of the AAC encoder's error codes.
class AacUtilities final {
public:
    static std::string FormatErrorCode(int code);
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
