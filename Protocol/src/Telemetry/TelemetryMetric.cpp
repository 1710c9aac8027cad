/*
 * Renders a telemetry metric as one line of text. Required fields are written directly, while
 * optional ones go through PrintField, which writes "N/A" for an empty field so that each name
 * still appears. Values held in a variant are printed according to the type they currently hold.
 */
#include "Protocol/Telemetry/TelemetryMetric.h"

#include <chrono>
#include <type_traits>
#include <variant>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace {

// The number counts from the epoch of the clock behind the time point, so it isn't necessarily a
// calendar time.
void PrintTime(std::ostream& stream, const TelemetryTimePoint& time) {
    stream << "@" << time.time_since_epoch().count() << "us";
}

void PrintValue(std::ostream& stream, const TelemetryValue& value) {
    std::visit(
        [&stream](const auto& alternative) {
            using Alternative = std::decay_t<decltype(alternative)>;
            // Written by hand so that the output doesn't depend on the stream's boolalpha setting.
            if constexpr (std::is_same_v<Alternative, bool>) {
                stream << (alternative ? "1" : "0");
            } else if constexpr (std::is_same_v<Alternative, std::chrono::steady_clock::time_point>) {
                // PrintTime labels its number as microseconds, so a finer steady clock value is
                // cut down first: 1999 ns prints as 1us.
                PrintTime(stream, std::chrono::time_point_cast<std::chrono::microseconds>(alternative));
            } else {
                stream << alternative;
            }
        },
        value);
}

// The printer is called only for a field that has a value, so it needs no check of its own.
template <typename T, typename Printer>
void PrintField(std::ostream& stream, const char* name, const std::optional<T>& field, Printer printer) {
    stream << name;
    if (field) {
        printer(stream, *field);
    } else {
        stream << "N/A";
    }
}

// For types that have a stream operator; it delegates to the overload above, which keeps the "N/A"
// rule in one place.
template <typename T>
void PrintField(std::ostream& stream, const char* name, const std::optional<T>& field) {
    PrintField(stream, name, field, [](std::ostream& out, const T& value) { out << value; });
}

}  // namespace

void TelemetryMetric::Print(std::ostream* stream) const {
    std::ostream& out = *stream;
    out << "TelemetryMetric[timeStamp=";
    PrintTime(out, timeStamp);
    out << ", metricType=" << metricType << ", runTime=" << runTime.count() << "us";
    PrintField(out, ", sessionId=", sessionId);
    PrintField(out, ", streamId=", streamId);
    PrintField(out, ", source=", source);
    PrintField(out, ", resource=", resource);
    PrintField(out, ", kind=", kind);
    PrintField(out, ", valueType=", valueType);
    // The variant has no stream operator of its own here, so the printer is passed explicitly; the
    // time fields below do the same to get their "@...us" form.
    PrintField(out, ", value=", value, PrintValue);
    PrintField(out, ", previousValue=", previousValue, PrintValue);
    PrintField(out, ", fullQualifiedName=", fullQualifiedName);
    PrintField(out, ", environment=", environment);
    PrintField(out, ", version=", version);
    PrintField(out, ", tool=", tool);
    PrintField(out, ", toolVersion=", toolVersion);
    PrintField(out, ", startTime=", startTime, PrintTime);
    PrintField(out, ", endTime=", endTime, PrintTime);
    PrintField(out, ", identifier=", identifier);
    PrintField(out, ", mediaType=", mediaType);
    PrintField(out, ", mediaProtocol=", mediaProtocol);
    out << "]";
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
