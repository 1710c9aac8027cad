/*
 * Builds Boost.Log records from fixed attributes, passes them through LogLineFormatter and checks
 * the resulting text. Format does this for every test here and switches the scope and thread
 * attributes on when asked. The layout test compares whole lines, while the scope and thread tests
 * search for a fragment.
 */
#include "Logging/LogLineFormatter.h"

#include "Common/Logging/LogLevel.h"

#include "CommonTest/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/log/attributes/constant.hpp>
#include <boost/log/attributes/current_thread_id.hpp>
#include <boost/log/attributes/named_scope.hpp>
#include <boost/log/core/core.hpp>
#include <boost/log/utility/formatting_ostream.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
namespace {

namespace attrs = boost::log::attributes;

// An unset context or key is left out of the attribute set, and the expected lines then show empty
// brackets, "()" or "[]".
struct Record {
    boost::optional<std::string> context;
    boost::optional<uint32_t> key;
    std::string message;
};

// Formats one record made of fixed attributes, so the line is fully known.
std::string Format(bool singleLine, const Record& input, bool withScopes = false, bool withThread = false) {
    tavrin::test::CapturingLogSink sink;  // a sink, so that the core opens records
    boost::log::attribute_set attributes;
    attributes.insert("TimeStamp", attrs::make_constant(boost::posix_time::ptime(
                                       boost::gregorian::date(2021, 3, 4), boost::posix_time::time_duration(5, 6, 7) +
                                                                               boost::posix_time::microseconds(42))));
    attributes.insert("Channel", attrs::make_constant(std::string("Pipeline")));
    attributes.insert("Severity", attrs::make_constant(LogLevel::Warn));
    if (input.context) {
        attributes.insert("LogContext", attrs::make_constant(*input.context));
    }
    if (input.key) {
        attributes.insert("Key", attrs::make_constant(*input.key));
    }
    if (withScopes) {
        attributes.insert("Scope", attrs::named_scope());
    }
    if (withThread) {
        attributes.insert("ThreadID", attrs::current_thread_id());
    }
    // Attributes are evaluated here, so the named scopes and the thread id are those of the caller
    // at this moment.
    boost::log::record record = boost::log::core::get()->open_record(attributes);
    EXPECT_TRUE(record);
    // The message joins as a ready value because the attribute set has already been evaluated. It
    // must go in before lock(), which turns the record into a read-only view.
    record.attribute_values().insert("Message", attrs::make_attribute_value(input.message));
    const boost::log::record_view view = record.lock();

    std::string line;
    boost::log::formatting_ostream stream(line);
    LogLineFormatter::Create(singleLine)(view, stream);
    // The stream buffers its output, so without the flush the string could still lack the end of
    // the line.
    stream.flush();
    return line;
}

TEST(LogLineFormatterTest, LineLayouts) {
    const std::string prefix = "2021-03-04T05:06:07.000042Z";
    struct Case {
        bool singleLine;
        Record record;
        std::string expected;
    };
    // The second and third rows with tabs and newlines share one input: single-line mode turns
    // them into two-character escapes, multi-line mode keeps them. The backslash in "c\d" is not
    // doubled in either mode. The last row uses the largest 32-bit key.
    const Case cases[] = {
        {false, {std::string("ctx"), 7u, "hello"}, prefix + " (ctx) () [] [Pipeline] <Warn> [7] hello"},
        {false, {boost::none, boost::none, "bare"}, prefix + " () () [] [Pipeline] <Warn> [] bare"},
        {false, {boost::none, boost::none, "a\tb\nc\\d"}, prefix + " () () [] [Pipeline] <Warn> [] a\tb\nc\\d"},
        {true, {boost::none, boost::none, "a\tb\nc\\d"}, prefix + " () () [] [Pipeline] <Warn> [] a\\tb\\nc\\d"},
        {true,
         {boost::none, 4294967295u, "\a\b\f\r\v"},
         prefix + " () () [] [Pipeline] <Warn> [4294967295] \\a\\b\\f\\r\\v"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(c.singleLine, c.record), c.expected);
    }
}

TEST(LogLineFormatterTest, InnermostThreeScopesThenEllipsis) {
    std::string three;
    std::string four;
    {
        BOOST_LOG_NAMED_SCOPE("Outer");
        BOOST_LOG_NAMED_SCOPE("Middle");
        BOOST_LOG_NAMED_SCOPE("Inner");
        three = Format(false, {boost::none, boost::none, "m"}, true);
        // The three scopes above stay open until the block ends, so this one makes four. Outer
        // then falls off and " ..." takes its place.
        BOOST_LOG_NAMED_SCOPE("Innermost");
        four = Format(false, {boost::none, boost::none, "m"}, true);
    }
    EXPECT_NE(three.find(" [Inner<-Middle<-Outer] [Pipeline]"), std::string::npos) << three;
    EXPECT_NE(four.find(" [Innermost<-Inner<-Middle ...] [Pipeline]"), std::string::npos) << four;
}

TEST(LogLineFormatterTest, ThreadIsHexadecimal) {
    const std::string line = Format(false, {boost::none, boost::none, "m"}, false, true);
    // Only the start of the id is matched, as its digits differ from run to run.
    EXPECT_NE(line.find(" () (0x"), std::string::npos) << line;
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
