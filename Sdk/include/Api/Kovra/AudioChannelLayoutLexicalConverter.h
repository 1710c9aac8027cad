#pragma once

#include "Sdk/Kovra/AudioChannelLayout.h"

#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// The option text of a channel layout: "mono" or "stereo" in any letter case.
class AudioChannelLayoutLexicalConverter {
public:
    // False, with *layout unchanged, for any other text (blanks are not trimmed).
    static bool TryFromString(const std::string& text, tavrin::kovra::AudioChannelLayout* layout);
    // "Mono" or "Stereo"; empty for a value outside the enumeration. Always true.
    static bool TryToString(const tavrin::kovra::AudioChannelLayout& layout, std::string* text);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
