/*
 * Checks the exact text that a metric, its enumerations and its values stream out: a test fills a
 * builder, turns it into a metric and compares strings. The two Printed overloads do the
 * streaming, one for builders and one for anything with a stream operator. The last test also ties
 * each kind of value to the type that the converter reports for it. The tests share no state, so
 * their order does not matter.
 */
#include "Protocol/Telemetry/TelemetryEventType.h"
#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Protocol/Telemetry/TelemetryMetricConverter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace {

using std::chrono::microseconds;

// Taken as an rvalue because the metric is built by moving from it, so a caller must not read the
// builder afterwards. An lvalue builder would bind to the template below instead and would need a
// stream operator of its own.
std::string Printed(TelemetryMetricBuilder&& builder) {
    std::ostringstream stream;
    stream << TelemetryMetric(std::move(builder));
    return stream.str();
}

template <typename T>
std::string Printed(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// Time stamp, metric type and run time print a value even when nobody sets them (zero,
// RoundTripTime, zero), while the remaining fields print N/A until they are set.
TEST(TelemetryMetricTest, AnEmptyMetricPrintsZeroesAndNotAvailable) {
    EXPECT_EQ(Printed(TelemetryMetricBuilder()),
              "TelemetryMetric[timeStamp=@0us, metricType=RoundTripTime, runTime=0us, sessionId=N/A, streamId=N/A, "
              "source=N/A, resource=N/A, kind=N/A, valueType=N/A, value=N/A, previousValue=N/A, "
              "fullQualifiedName=N/A, environment=N/A, version=N/A, tool=N/A, toolVersion=N/A, startTime=N/A, "
              "endTime=N/A, identifier=N/A, mediaType=N/A, mediaProtocol=N/A]");
}

// The fields get different values, so two fields printed in each other's place would show up in
// the comparison.
TEST(TelemetryMetricTest, EveryFieldPrintsInItsOwnForm) {
    TelemetryMetricBuilder builder;
    // A time before the epoch keeps its sign and prints as @-5us.
    builder.timeStamp = TelemetryTimePoint(microseconds(-5));
    builder.metricType = TelemetryTimeSeriesType::Stalled;
    builder.runTime = microseconds(1234);
    builder.sessionId = "session-1";
    builder.streamId = "stream-1";
    builder.source = "app/Linux/6.1";
    builder.resource = "download";
    builder.kind = TelemetryMetricKind::RealTime;
    builder.valueType = TelemetryMetricValueType::Timestamp;
    builder.value = std::chrono::steady_clock::time_point(microseconds(77));
    // A bool prints as 1 rather than true. It also shows that the previous value need not hold the
    // same kind of value as the current one, which is a time point here.
    builder.previousValue = true;
    builder.fullQualifiedName = "a.b";
    builder.environment = "wss://example.com";
    builder.version = "1.2.3";
    builder.tool = "tool";
    builder.toolVersion = "9";
    builder.startTime = TelemetryTimePoint(microseconds(10));
    builder.endTime = TelemetryTimePoint(microseconds(20));
    // The largest 64-bit unsigned number: a narrower or signed conversion on the way to the text
    // would change its digits.
    builder.identifier = 18446744073709551615ull;
    builder.mediaType = pipeline::MediaType::kVideo;
    builder.mediaProtocol = pipeline::MediaProtocol::kH264;
    // The media protocol's own text is taken from its stream operator, so this pins only that the
    // metric uses that operator, not how the protocol is spelled.
    EXPECT_EQ(Printed(std::move(builder)),
              "TelemetryMetric[timeStamp=@-5us, metricType=Stalled, runTime=1234us, sessionId=session-1, "
              "streamId=stream-1, source=app/Linux/6.1, resource=download, kind=real-time, valueType=TIMESTAMP, "
              "value=@77us, previousValue=1, fullQualifiedName=a.b, environment=wss://example.com, version=1.2.3, "
              "tool=tool, toolVersion=9, startTime=@10us, endTime=@20us, identifier=18446744073709551615, "
              "mediaType=video, mediaProtocol=" +
                  Printed(pipeline::MediaProtocol::kH264) + "]");
}

// The casts give numbers without a named enumerator, which print the qualified type and the
// number. Naming 9, 31, 7 or 6 in the matching enumeration would break its case here.
TEST(TelemetryMetricTest, EnumerationsPrintTheirNamesOrTheUnknownForm) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Printed(TelemetryMetricKind::RealTime), "real-time"},
        {Printed(TelemetryMetricKind::HttpBody), "http-body"},
        {Printed(static_cast<TelemetryMetricKind>(9)), "[Unknown tavrin::protocol::telemetry::TelemetryMetricKind=9]"},
        {Printed(TelemetryTimeSeriesType::OnTimePercentage), "OnTimePercentage"},
        {Printed(static_cast<TelemetryTimeSeriesType>(31)),
         "[Unknown tavrin::protocol::telemetry::TelemetryTimeSeriesType=31]"},
        {Printed(TelemetryMetricValueType::Uint64), "UINT64"},
        {Printed(static_cast<TelemetryMetricValueType>(7)),
         "[Unknown tavrin::protocol::telemetry::TelemetryMetricValueType=7]"},
        {Printed(TelemetryEventType::ResumptionDetected), "ResumptionDetected"},
        {Printed(static_cast<TelemetryEventType>(6)), "[Unknown tavrin::protocol::telemetry::TelemetryEventType=6]"},
    };
    for (const auto& [printed, expected] : cases) {
        EXPECT_EQ(printed, expected);
    }
}

TEST(TelemetryMetricTest, ValuesPrintByAlternativeAndNameTheirValueType) {
    struct Case {
        TelemetryValue value;
        std::string printed;
        TelemetryMetricValueType type;
    };
    // The type of each initializer selects the kind of value stored: 1.5f a float, 0.25 a double.
    // The text is an explicit std::string because a bare literal is a character pointer, which
    // converts to bool by a standard conversion.
    const std::vector<Case> cases = {
        {false, "0", TelemetryMetricValueType::Bool},
        {1.5f, "1.5", TelemetryMetricValueType::Float},
        {0.25, "0.25", TelemetryMetricValueType::Double},
        {uint64_t{42}, "42", TelemetryMetricValueType::Uint64},
        {int64_t{-42}, "-42", TelemetryMetricValueType::Int64},
        {std::string("text"), "text", TelemetryMetricValueType::String},
        {std::chrono::steady_clock::time_point(microseconds(3)), "@3us", TelemetryMetricValueType::Timestamp},
    };
    for (const auto& testCase : cases) {
        TelemetryMetricBuilder builder;
        builder.value = testCase.value;
        const auto printed = Printed(std::move(builder));
        // The text on both sides pins the whole value: for 42 the search is ", value=42,
        // previousValue", so a longer number that starts with 42 would not match.
        EXPECT_NE(printed.find(", value=" + testCase.printed + ", previousValue"), std::string::npos) << printed;
        // The converter works from the value alone; the builder's valueType is left unset in this
        // test.
        EXPECT_EQ(TelemetryMetricConverter::GetMetricValueTypeEnum(testCase.value), testCase.type) << printed;
    }
}

}  // namespace
}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
