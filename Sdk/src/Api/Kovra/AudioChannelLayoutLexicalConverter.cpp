/*
 * Converts channel layouts from and to text, giving success as the return value and the result
 * through the out pointer.
 */
#include "Sdk/Api/Kovra/AudioChannelLayoutLexicalConverter.h"

#include <boost/algorithm/string/predicate.hpp>

#include <sstream>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Case is ignored, so "Stereo" and "STEREO" both match, but blanks are not trimmed: " mono"
// returns false and leaves *layout untouched.
bool AudioChannelLayoutLexicalConverter::TryFromString(const std::string& text,
                                                       tavrin::kovra::AudioChannelLayout* layout) {
    if (boost::algorithm::iequals(text, "mono")) {
        *layout = tavrin::kovra::AudioChannelLayout::Mono;
        return true;
    }
    if (boost::algorithm::iequals(text, "stereo")) {
        *layout = tavrin::kovra::AudioChannelLayout::Stereo;
        return true;
    }
    return false;
}

// The text is whatever the enum's stream operator writes; no value is rejected.
bool AudioChannelLayoutLexicalConverter::TryToString(const tavrin::kovra::AudioChannelLayout& layout,
                                                     std::string* text) {
    std::ostringstream stream;
    stream << layout;
    *text = stream.str();
    return true;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
