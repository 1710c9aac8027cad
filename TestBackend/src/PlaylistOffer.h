#pragma once

#include <string>

namespace tavrin {
namespace testbackend {

// A subscriber's offer that names the time-shift playlist of its origin: an "x-playlist" attribute line
// in every media section, so that each of the stream's tracks carries it.
class PlaylistOffer {
public:
    // True for a URI that fits one attribute line: not empty, printable ASCII, no space.
    static bool IsLineValue(const std::string& uri);
    // The offer with "a=x-playlist:<uri>" before the first attribute line of each media section (or at
    // the section's end when it has none); the offer unchanged when it has no media section.
    static std::string Add(const std::string& sdp, const std::string& uri);
};

}  // namespace testbackend
}  // namespace tavrin
