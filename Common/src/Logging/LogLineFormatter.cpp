/*
 * Builds the Boost.Log formatter that turns a record into output text. Both forms start with the
 * same prefix of record attributes; they differ in whether the message follows as composed or goes
 * through an escaping decorator. The formatting itself happens later, when a sink applies the
 * returned object to a record.
 */
#include "Logging/LogLineFormatter.h"

#include "Common/Logging/LogLevel.h"
#include "Logging/LogAttributeNames.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/log/attributes/current_thread_id.hpp>
#include <boost/log/attributes/named_scope.hpp>
#include <boost/log/expressions.hpp>
#include <boost/log/support/date_time.hpp>

namespace tavrin {
namespace logging {
namespace {

namespace expr = boost::log::expressions;
namespace keywords = boost::log::keywords;

constexpr const char* kTimeStampFormat = "%Y-%m-%dT%H:%M:%S.%fZ";
// Counted from the innermost scope, since iteration is reversed: with A, B, C and D entered in
// that order, D, C and B are printed, then the marker.
constexpr size_t kScopeDepth = 3;

// The type given to an attr must match the stored one: a value that is absent or of another type
// prints nothing, so a record without a key shows empty brackets.
auto LinePrefix() {
    return expr::stream
           << expr::format_date_time<boost::posix_time::ptime>(LogAttributeNames::kTimeStamp, kTimeStampFormat) << " ("
           << expr::attr<std::string>(LogAttributeNames::kLogContext) << ") ("
           << expr::attr<boost::log::attributes::current_thread_id::value_type>(LogAttributeNames::kThreadId) << ") ["
           << expr::format_named_scope(LogAttributeNames::kScope, keywords::format = "%c",
                                       keywords::iteration = expr::reverse, keywords::depth = kScopeDepth,
                                       keywords::delimiter = "<-", keywords::incomplete_marker = " ...")
           << "] [" << expr::attr<std::string>(LogAttributeNames::kChannel) << "] <"
           << expr::attr<LogLevel>(LogAttributeNames::kSeverity) << "> ["
           << expr::attr<uint32_t>(LogAttributeNames::kKey) << "] ";
}

}  // namespace

boost::log::formatter LogLineFormatter::Create(bool singleLine) {
    if (!singleLine) {
        return LinePrefix() << expr::smessage;
    }
    static const std::vector<std::pair<std::string, std::string>> kEscapes = {
        {"\a", "\\a"}, {"\b", "\\b"}, {"\f", "\\f"}, {"\n", "\\n"}, {"\r", "\\r"}, {"\t", "\\t"}, {"\v", "\\v"},
    };
    // The decorator encloses the message alone; the prefix is written unescaped.
    return LinePrefix() << expr::char_decor(kEscapes)[expr::stream << expr::smessage];
}

}  // namespace logging
}  // namespace tavrin
