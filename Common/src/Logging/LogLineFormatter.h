#pragma once

#include <boost/log/expressions/formatter.hpp>

namespace tavrin {
namespace logging {

// The line layout of every sink:
//   <time stamp> (<log context>) (<thread>) [<scopes>] [<channel>] <<level>> [<key>] <message>
// The single-line form escapes control characters of the message so that a record never spans
// several lines (syslog).
class LogLineFormatter {
public:
    static boost::log::formatter Create(bool singleLine);
};

}  // namespace logging
}  // namespace tavrin
