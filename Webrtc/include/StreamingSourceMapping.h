#pragma once

#include <boost/regex.hpp>

#include <string>

namespace tavrin {
namespace webrtc {

// The application's rewrite of playlist locations: every match of the pattern is replaced (the
// replacement in Perl-like format syntax).
struct StreamingSourceMapping {
    boost::regex pattern;
    std::string replacement;
};

}  // namespace webrtc
}  // namespace tavrin
