/*
 * Turns a resolution text into a height, trying the known names first, then the audio-only names,
 * both in any case, and last a plain number. The return value says whether the text was
 * understood, the optional whether it has a height: "HD" gives true and 720, "alo" gives true and
 * none, "best" gives false.
 */
#include "Media/DVR/HLS/ResolutionStringResolver.h"

#include <map>
#include <set>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/lexical_cast.hpp>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

// "xhd" and "uhd" are 1080 as well.
const std::map<std::string, uint64_t> kResolutionByIdentifier = {
    {"uld", 144}, {"vld", 240}, {"ld", 360}, {"sd", 480}, {"hd", 720}, {"fhd", 1080}, {"xhd", 1080}, {"uhd", 1080},
};

const std::set<std::string> kAudioOnlyIdentifiers = {"ahi", "alo"};

}  // namespace

bool ResolutionStringResolver::TryGetResolutionFromString(const std::string& text,
                                                          boost::optional<uint64_t>* resolution) {
    const std::string lower = boost::algorithm::to_lower_copy(text);
    const auto known = kResolutionByIdentifier.find(lower);
    if (known != kResolutionByIdentifier.end()) {
        *resolution = known->second;
        return true;
    }
    if (kAudioOnlyIdentifiers.count(lower) != 0) {
        *resolution = boost::none;
        return true;
    }
    if (text.empty()) {
        return false;
    }
    uint64_t height = 0;
    // The whole text must be a number that fits: "720" is taken, "720p" and " 720" are not. On
    // failure the caller's resolution keeps its earlier value.
    if (!boost::conversion::try_lexical_convert(text, height)) {
        return false;
    }
    *resolution = height;
    return true;
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
