/*
 * Checks what telemetry looks like on the wire and how server answers are read back. Metrics pass
 * through the converter, log records through the sink into a recording producer, and both kinds
 * through the links that batch them and report losses. Much of the output is compared as raw
 * protobuf fields, so a changed field number or wire type fails even where the generated accessors
 * would still agree. Expected times follow from the settable clock's fixed start, and the
 * converter tests place their time stamps relative to it.
 */
#include "Protocol/Telemetry/TelemetryLogDataProtobufLink.h"
#include "Protocol/Telemetry/TelemetryLogSink.h"
#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Protocol/Telemetry/TelemetryMetricConverter.h"
#include "Protocol/Telemetry/TelemetryMetricDataProtobufLink.h"
#include "TelemetryTestServices.h"

#include "Common/Environment/IDeviceInfo.h"
#include "Common/Logging/ILogRecord.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"

#include "telemetry.pb.h"

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace {

using std::chrono::microseconds;

// The settable clock's start: steady 1000 s, system 2020-09-13T12:26:40Z.
constexpr const char* kNow = "2020-09-13T12:26:40.000000Z";

// What protoc, knowing no schema, reads in the bytes.
std::string DecodeRaw(const std::string& bytes) {
    // The protoc program must be available on the machine that runs the tests. The check below is
    // an EXPECT because an ASSERT cannot be used in a function that returns a value.
    const auto result = ::tavrin::test::ExternalProcess::Run({"protoc", "--decode_raw"}, bytes);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output;
}

// Taking uint8_t allows bytes above 0x7F without a narrowing error, and building from iterators
// keeps zero bytes, at which a C string would end.
std::string Bytes(std::initializer_list<uint8_t> bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::string FloatBytes(float value) {
    // For example, 1.5F has the bits 0x3FC00000 and gives the bytes 00 00 C0 3F.
    std::string bytes(4, '\0');
    std::memcpy(&bytes[0], &value, 4);  // little-endian on every target of the SDK
    return bytes;
}

class TelemetryMetricConverterTest : public ::testing::Test {
protected:
    // An empty optional means the metric has no record. The clock is passed along because time
    // stamps are steady time points, while the record carries UTC text.
    std::optional<std::shared_ptr<::telemetry::MetricData>> Convert(TelemetryMetricBuilder&& builder) const {
        return TelemetryMetricConverter::TryConvertToProtobufMetricData(TelemetryMetric(std::move(builder)),
                                                                        services_.clock);
    }

    TelemetryMetricBuilder At(microseconds offsetFromNow) const {
        TelemetryMetricBuilder builder;
        builder.timeStamp = services_.clock->GetSteadyClockTimePoint() + offsetFromNow;
        // This type has a counterpart in the record, where it shows up as field 7 with the number
        // 29 in the expected texts.
        builder.metricType = TelemetryTimeSeriesType::AudioBitRate;
        return builder;
    }

    test::TelemetryTestServices services_;
};

// Every field, checked by a decoder that knows nothing of the schema: numbers, wire types and order.
TEST_F(TelemetryMetricConverterTest, AFullMetricHasTheRecordsFieldNumbersAndWireTypes) {
    auto builder = At(-std::chrono::seconds(2));
    // The run time travels as a float in seconds: 1,500,000 microseconds become 1.5, which the
    // decoder shows as 0x3fc00000 in field 16.
    builder.runTime = microseconds(1500000);
    builder.sessionId = "one-session";
    builder.streamId = "one-stream";
    builder.source = "video-app/Linux/6.1";
    builder.resource = "download";
    builder.kind = TelemetryMetricKind::Hls;
    builder.valueType = TelemetryMetricValueType::Uint64;
    builder.value = uint64_t{96000};
    builder.previousValue = uint64_t{64000};
    // Start and end lie 1999 microseconds apart, so field 10, the duration, holds 1 whole
    // millisecond.
    builder.startTime = builder.timeStamp - microseconds(2999);
    builder.endTime = builder.timeStamp - microseconds(1000);
    builder.fullQualifiedName = "a.b";
    builder.environment = "wss://example.com";
    builder.version = "1.2.3";
    builder.tool = "tool";
    builder.toolVersion = "9";
    builder.identifier = 12345;
    builder.mediaType = pipeline::MediaType::kAudio;
    const auto record = Convert(std::move(builder));
    ASSERT_TRUE(record.has_value());
    ASSERT_TRUE((*record)->IsInitialized());
    // A tag is the field number shifted left by three, plus the wire type. Field 16 as a 32-bit
    // value is 16*8+5 = 133, or 85 01 as a varint; field 17 as a varint is 17*8+0 = 136, or 88 01.
    // The value 12345 splits into seven-bit groups 0x39 and 0x60, lowest first, and becomes B9 60.
    const std::string bytes = (*record)->SerializeAsString();

    // Two seconds before the clock's now; the media type is not carried.
    EXPECT_EQ(DecodeRaw(bytes),
              "1: \"2020-09-13T12:26:38.000000Z\"\n"
              "2: \"one-session\"\n"
              "3: \"one-stream\"\n"
              "4: \"video-app/Linux/6.1\"\n"
              "5: \"download\"\n"
              "6: \"hls\"\n"
              "7: 29\n"
              "8 {\n  3: 96000\n}\n"
              "9 {\n  3: 64000\n}\n"
              "10: 1\n"
              "11: \"a.b\"\n"
              "12: \"wss://example.com\"\n"
              "13: \"1.2.3\"\n"
              "14: \"tool\"\n"
              "15: \"9\"\n"
              "16: 0x3fc00000\n"
              "17: 12345\n");
    // The two-byte tags of fields 16 and 17: 1.5 as a little-endian float, 12345 as a varint.
    EXPECT_NE(bytes.find(Bytes({0x85, 0x01}) + FloatBytes(1.5F) + Bytes({0x88, 0x01, 0xB9, 0x60})), std::string::npos);
}

TEST_F(TelemetryMetricConverterTest, ValuesGoToTheFieldTheirTypeNames) {
    struct Case {
        const char* name;
        TelemetryMetricValueType type;
        std::optional<TelemetryValue> value;
        std::optional<TelemetryValue> previous;
        std::string expected;  // fields 8 and 9 as protoc reads them
    };
    const float tenth = 0.1F;
    uint32_t tenthBits = 0;
    // The expected text is derived from the float's own bits, so the float and double cases can
    // share it: both must arrive as the same 32-bit pattern.
    std::memcpy(&tenthBits, &tenth, 4);
    std::ostringstream tenthHex;
    tenthHex << "0x" << std::hex << tenthBits;
    // The decoder has no schema and prints varints as unsigned, so -2 appears as 2^64 - 2, or
    // 18446744073709551614. The inner number tells which alternative was written: 1 string, 2
    // float, 3 uint64, 4 int64, 5 bool.
    const std::vector<Case> cases = {
        {"bool", TelemetryMetricValueType::Bool, TelemetryValue(true), TelemetryValue(false),
         "8 {\n  5: 1\n}\n9 {\n  5: 0\n}\n"},
        {"int64", TelemetryMetricValueType::Int64, TelemetryValue(int64_t{-2}), std::nullopt,
         "8 {\n  4: 18446744073709551614\n}\n"},
        {"float", TelemetryMetricValueType::Float, TelemetryValue(0.1F), std::nullopt,
         "8 {\n  2: " + tenthHex.str() + "\n}\n"},
        // Narrowed to the 32-bit float nearest to it, not sent as a double.
        {"double", TelemetryMetricValueType::Double, TelemetryValue(0.1), std::nullopt,
         "8 {\n  2: " + tenthHex.str() + "\n}\n"},
        {"string", TelemetryMetricValueType::String, TelemetryValue(std::string("vp8")), std::nullopt,
         "8 {\n  1: \"vp8\"\n}\n"},
        // A time stamp has no value field: neither value is written.
        {"time stamp", TelemetryMetricValueType::Timestamp, TelemetryValue(std::chrono::steady_clock::time_point()),
         TelemetryValue(std::chrono::steady_clock::time_point()), ""},
        // A previous value alone is not written either.
        {"previous alone", TelemetryMetricValueType::Uint64, std::nullopt, TelemetryValue(uint64_t{3}), ""},
    };
    for (const auto& c : cases) {
        auto builder = At(microseconds(0));
        builder.valueType = c.type;
        builder.value = c.value;
        builder.previousValue = c.previous;
        const auto record = Convert(std::move(builder));
        ASSERT_TRUE(record.has_value()) << c.name;
        // Fields are serialised in number order, so the values stand between the metric type and
        // the run time. Field 16 appears although the run time is zero, because it is set
        // explicitly and not left out as a default.
        EXPECT_EQ(DecodeRaw((*record)->SerializeAsString()),
                  std::string("1: \"") + kNow + "\"\n7: 29\n" + c.expected + "16: 0x00000000\n")
            << c.name;
    }

    // A value without its type is not written.
    auto untyped = At(microseconds(0));
    untyped.value = uint64_t{1};
    const auto record = Convert(std::move(untyped));
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE((*record)->has_value());
}

TEST_F(TelemetryMetricConverterTest, TheRecordEndsBeforeLocalTypesAndUnknownValueTypes) {
    auto local = At(microseconds(0));
    // The converter reports a metric of this type by an empty result and not by an error, so a
    // caller has to check for it.
    local.metricType = TelemetryTimeSeriesType::OnTimePercentage;
    EXPECT_FALSE(Convert(std::move(local)).has_value());

    ::tavrin::test::ExpectedDebugAssertions expected;
    auto unknown = At(microseconds(0));
    // The number 7 names no value type the converter knows. It raises one debug assertion and
    // gives no record; the expectation object above must be alive during the call to catch that
    // assertion.
    unknown.valueType = static_cast<TelemetryMetricValueType>(7);
    unknown.value = uint64_t{1};
    EXPECT_FALSE(Convert(std::move(unknown)).has_value());
    EXPECT_EQ(expected.CountContaining("Unknown value type ["), 1u);

    // The value's alternative must be the one its type names.
    auto mismatched = At(microseconds(0));
    mismatched.valueType = TelemetryMetricValueType::Uint64;
    // The variant now holds a bool while the type asks for a uint64. Unlike the unknown type, this
    // does not end in an empty result: the exception reaches the caller.
    mismatched.value = true;
    EXPECT_THROW(Convert(std::move(mismatched)), std::bad_variant_access);
}

TEST_F(TelemetryMetricConverterTest, DurationsKindsAndTimesFollowTheirRules) {
    struct Case {
        const char* name;
        std::optional<int64_t> start;
        std::optional<int64_t> end;
        std::optional<int64_t> duration;
    };
    // The duration is end minus start in whole milliseconds: 2999 - 1000 = 1999 microseconds gives
    // 1, and 2000 - 5000 = -3000 gives -3, so the field is signed and is not clamped at zero. With
    // one end missing, the field is absent, not zero.
    for (const auto& c : std::vector<Case>{{"truncated", 1000, 2999, 1},
                                           {"end before start", 5000, 2000, -3},
                                           {"only an end", std::nullopt, 2999, std::nullopt},
                                           {"only a start", 1000, std::nullopt, std::nullopt}}) {
        auto builder = At(microseconds(0));
        // The base is copied first, because the builder is moved away by the conversion below.
        const auto base = builder.timeStamp;
        if (c.start) {
            builder.startTime = base + microseconds(*c.start);
        }
        if (c.end) {
            builder.endTime = base + microseconds(*c.end);
        }
        const auto record = *Convert(std::move(builder));
        EXPECT_EQ(record->has_duration(), c.duration.has_value()) << c.name;
        if (c.duration) {
            EXPECT_EQ(record->duration(), *c.duration) << c.name;
        }
    }

    // The value 9 is the first one past hls and 0xFFFFFFFF the largest 32-bit one. A kind without
    // a name does not cost the record; it is sent with the text Unknown.
    const std::vector<std::pair<uint32_t, std::string>> kinds = {
        {0, "ping"}, {1, "real-time"}, {5, "http-body"}, {8, "hls"}, {9, "Unknown"}, {0xFFFFFFFF, "Unknown"}};
    for (const auto& kind : kinds) {
        auto builder = At(microseconds(0));
        builder.kind = static_cast<TelemetryMetricKind>(kind.first);
        EXPECT_EQ((*Convert(std::move(builder)))->kind(), kind.second) << kind.first;
    }

    // A time stamp 250 ms after now, with its six fraction digits.
    const auto later = *Convert(At(microseconds(250000)));
    EXPECT_EQ(later->timestamp(), "2020-09-13T12:26:40.250000Z");
    // No run time was given to the builder, yet the field is present with zero.
    EXPECT_FLOAT_EQ(later->runtime(), 0.0F);
    EXPECT_TRUE(later->has_runtime());
}

// A device of fixed names.
class FixedDevice final : public environment::IDeviceInfo {
public:
    // The sink appends these two names to the application name to form a record's source, for
    // example app/Linux/6.1.
    FixedDevice(std::string system, std::string version) : system_(std::move(system)), version_(std::move(version)) {}
    std::string GetManufacturer() const override { return "maker"; }
    std::string GetModel() const override { return "model"; }
    std::string GetOperatingSystem() const override { return system_; }
    std::string GetOperatingSystemVersion() const override { return version_; }
    std::string GetId() const override { return "id"; }

private:
    const std::string system_;
    const std::string version_;
};

class Record final : public logging::ILogRecord {
public:
    Record(logging::LogLevel level, boost::posix_time::ptime time, std::string scope, std::string message)
        : level_(level), time_(time), scope_(std::move(scope)), message_(std::move(message)) {}

    // The optional holds a reference, so it must point at a member and not at a temporary; it
    // stays valid as long as the record does. The same goes for the other getters that return an
    // optional reference.
    boost::optional<const std::string&> GetChannel() const override { return channel_; }
    const std::string& GetScope() const override { return scope_; }
    boost::optional<const boost::posix_time::ptime&> GetTimeStamp() const override { return time_; }
    boost::optional<const logging::LogLevel&> GetLogLevel() const override { return level_; }
    boost::optional<uint32_t> GetLogKey() const override { return boost::none; }
    const std::string& GetFormattedMessage() const override { return formatted_; }
    boost::optional<const std::string&> GetRawMessage() const override { return message_; }

private:
    const logging::LogLevel level_;
    const boost::posix_time::ptime time_;
    const std::string channel_ = "Peer";
    const std::string scope_;
    const std::string message_;
    // The text differs from the raw message on purpose of the checks: a sink that took the
    // formatted text would fail the comparison of the message.
    const std::string formatted_ = "formatted by another sink";
};

class TelemetryLogSinkTest : public ::testing::Test {
protected:
    // Sinks made here share producer_, so records of successive sinks pile up in one list within a
    // test.
    TelemetryLogSink MakeSink(logging::LogLevel minimum, const std::string& application = "app") const {
        return TelemetryLogSink(producer_, minimum, "wss://example.com", application, FixedDevice("Linux", "6.1"),
                                buildinfo::BuildInfo("1.2.3", "1.2", "abc", "gcc"), runTime_);
    }

    static boost::posix_time::ptime Second() {
        // The time has no fraction of a second, and so its text in a record has no fraction digits
        // either: 2021-03-04T05:06:07Z.
        return boost::posix_time::ptime(boost::gregorian::date(2021, 3, 4), boost::posix_time::time_duration(5, 6, 7));
    }

    const std::shared_ptr<test::RecordingProducer<::telemetry::LogData>> producer_ =
        std::make_shared<test::RecordingProducer<::telemetry::LogData>>();
    const std::shared_ptr<const environment::RunTimeInformationProvider> runTime_ =
        std::make_shared<environment::RunTimeInformationProvider>();
};

TEST_F(TelemetryLogSinkTest, RecordsAtOrAboveTheMinimumAreStampedAndPushed) {
    struct Case {
        logging::LogLevel minimum;
        logging::LogLevel level;
        int expected;  // the record's level, or -1 when none is pushed
    };
    ::tavrin::test::ExpectedDebugAssertions unrecognised;
    // Debug lies below the minimum Info and is dropped; the other seven cases are pushed. Trace,
    // Debug and All share level 1 on the wire. Just one assertion about an unrecognised level is
    // expected over the whole run, and it does not keep a record from being pushed.
    const std::vector<Case> cases = {
        {logging::LogLevel::Info, logging::LogLevel::Debug, -1}, {logging::LogLevel::Info, logging::LogLevel::Info, 2},
        {logging::LogLevel::Info, logging::LogLevel::Warn, 3},   {logging::LogLevel::Info, logging::LogLevel::Error, 4},
        {logging::LogLevel::Info, logging::LogLevel::Fatal, 5},  {logging::LogLevel::All, logging::LogLevel::Trace, 1},
        {logging::LogLevel::All, logging::LogLevel::Debug, 1},   {logging::LogLevel::All, logging::LogLevel::All, 1},
    };
    for (const auto& c : cases) {
        // The producer keeps the records of earlier cases, so a case is judged by the growth of
        // the list and not by its size.
        const size_t before = producer_->Records().size();
        MakeSink(c.minimum).Consume(Record(c.level, Second(), "", "text"));
        const auto records = producer_->Records();
        if (c.expected < 0) {
            EXPECT_EQ(records.size(), before) << c.level;
            // Without this, the code below would look at an earlier case's record or, in the first
            // case, at the back of an empty list.
            continue;
        }
        ASSERT_EQ(records.size(), before + 1) << c.level;
        EXPECT_EQ(static_cast<int>(records.back()->level()), c.expected) << c.level;
    }
    EXPECT_EQ(unrecognised.CountContaining("TelemetryLogSink::ConvertLogLevel -- Unrecognized logging::LogLevel ["),
              1u);

    // The first record comes from the second case, Info at minimum Info, since the first case
    // pushes none. The returned list is a temporary, but the reference stays valid because the
    // producer still shares ownership of the record.
    const auto& record = *producer_->Records().front();
    EXPECT_EQ(record.timestamp(), "2021-03-04T05:06:07Z");
    EXPECT_EQ(record.channel(), "Peer");
    // With an empty scope the message stands alone, without a leading colon.
    EXPECT_EQ(record.message(), "text");
    EXPECT_EQ(record.source(), "app/Linux/6.1");
    EXPECT_EQ(record.environment(), "wss://example.com");
    EXPECT_EQ(record.version(), "1.2.3");
    EXPECT_TRUE(record.has_runtime());
    EXPECT_FALSE(record.has_sessionid());
    EXPECT_FALSE(record.has_extratext7());
    EXPECT_FALSE(record.has_extratext11());
    // Fields 1 then 2 lead the record.
    const std::string bytes = record.SerializeAsString();
    ASSERT_GE(bytes.size(), 4u);
    // 0x08 is field 1 as a varint, 0x02 the level Info, and 0x12 field 2 as a length-delimited
    // text.
    EXPECT_EQ(bytes.substr(0, 3), Bytes({0x08, 0x02, 0x12}));
}

TEST_F(TelemetryLogSinkTest, TimesScopesSourcesAndSessionIdsTakeTheirForms) {
    auto sink = MakeSink(logging::LogLevel::Info, "");
    sink.Consume(Record(logging::LogLevel::Info, Second() + boost::posix_time::microseconds(5), "Scope", "text"));
    // Setting an empty id differs from setting none: the first record has no session id, while the
    // second has one that is present and empty.
    sink.SetSessionId("");
    // A default ptime is not-a-date-time. The sink does not reject such special values; it adds
    // the Z to whatever text Boost gives for them.
    sink.Consume(Record(logging::LogLevel::Info, boost::posix_time::ptime(), "", "no time"));
    sink.SetSessionId("one-session");
    sink.Consume(Record(logging::LogLevel::Info, boost::posix_time::ptime(boost::posix_time::pos_infin), "", ""));

    const auto records = producer_->Records();
    ASSERT_EQ(records.size(), 3u);
    // A time with a fraction is written with six digits, so 5 microseconds become .000005.
    EXPECT_EQ(records[0]->timestamp(), "2021-03-04T05:06:07.000005Z");
    EXPECT_EQ(records[0]->message(), "Scope: text");
    // No application name: no leading slash.
    EXPECT_EQ(records[0]->source(), "Linux/6.1");
    EXPECT_FALSE(records[0]->has_sessionid());
    EXPECT_EQ(records[1]->timestamp(), "not-a-date-timeZ");
    EXPECT_TRUE(records[1]->has_sessionid());
    EXPECT_EQ(records[1]->sessionid(), "");
    EXPECT_EQ(records[2]->timestamp(), "+infinityZ");
    EXPECT_EQ(records[2]->sessionid(), "one-session");
    // Empty texts are present: the record is complete.
    EXPECT_TRUE(records[2]->has_message());
    EXPECT_TRUE(records[2]->IsInitialized());

    std::ostringstream printed;
    sink.Print(&printed);
    // The part in brackets is the producer's own Print output, so the text changes with the
    // producer in use.
    EXPECT_EQ(printed.str(), "TelemetryLogSink[producer=RecordingProducer]");
}

TEST(TelemetryLogRecordTest, TheFourRequiredFieldsMakeARecordAndUnknownLevelsAreNotAccepted) {
    ::telemetry::LogData record;
    record.set_level(::telemetry::LogDataLevelInfo);
    record.set_timestamp("t");
    record.set_message("m");
    // Level, time stamp and message are set, but a proto2 message counts as initialised only when
    // no required field is missing.
    EXPECT_FALSE(record.IsInitialized()) << "no channel";
    record.set_channel("c");
    ASSERT_TRUE(record.IsInitialized());
    EXPECT_EQ(DecodeRaw(record.SerializeAsString()), "1: 2\n2: \"t\"\n3: \"c\"\n4: \"m\"\n");

    // Level 7 on the wire: kept aside, the level is absent and the record incomplete.
    ::telemetry::LogData parsed;
    // The bytes are level 7, then the texts t, c and m in fields 2, 3 and 4. A proto2 parser puts
    // an enum number it does not know among the unknown fields, so the required level is missing
    // and the parse fails. ParsePartialFromString skips the check for required fields and
    // therefore succeeds on the same bytes.
    EXPECT_FALSE(parsed.ParseFromString(Bytes({0x08, 0x07, 0x12, 0x01, 't', 0x1A, 0x01, 'c', 0x22, 0x01, 'm'})));
    EXPECT_FALSE(parsed.has_level());
    EXPECT_TRUE(parsed.ParsePartialFromString(Bytes({0x08, 0x07, 0x12, 0x01, 't', 0x1A, 0x01, 'c', 0x22, 0x01, 'm'})));
    EXPECT_FALSE(parsed.has_level());
    EXPECT_FALSE(parsed.IsInitialized());

    // A run time of 1.5 s: tag 0x55 and the float's four bytes.
    record.set_runtime(1.5F);
    // The tag is 10*8+5 = 85, or 0x55, so a log record carries its run time in field 10, whereas a
    // metric uses field 16.
    EXPECT_NE(record.SerializeAsString().find(Bytes({0x55}) + FloatBytes(1.5F)), std::string::npos);
}

class TelemetryProtobufLinkTest : public ::testing::Test {
protected:
    // The services must be declared before the two links, whose initialisers take the clock and
    // the run time from them.
    test::TelemetryTestServices services_;
    const TelemetryLogDataProtobufLink logs_{services_.clock};
    const TelemetryMetricDataProtobufLink metrics_{"wss://example.com", "app/Linux/6.1", "1.2.3", services_.clock,
                                                   services_.runTime};
};

TEST_F(TelemetryProtobufLinkTest, AnswersParseOnlyWithBothFields) {
    struct Case {
        const char* name;
        std::string answer;
        std::pair<std::string, uint64_t> expected;
    };
    // 0A 02 opens field 1 with a two-byte text, and 10 05 is field 2 with the number 5. If either
    // field is missing, both parts of the result are empty, so no half-read answer gets out. The
    // last answer fails as a message: its h reads as a tag and the first t as that field's value,
    // but the second t is an end-group tag with no group open.
    const std::vector<Case> cases = {
        {"empty", "", {"", 0}},
        {"ok and 5", Bytes({0x0A, 0x02, 'o', 'k', 0x10, 0x05}), {"ok", 5}},
        {"no count", Bytes({0x0A, 0x02, 'o', 'k'}), {"", 0}},
        {"no status", Bytes({0x10, 0x05}), {"", 0}},
        {"an extra field 3", Bytes({0x0A, 0x02, 'o', 'k', 0x10, 0x05, 0x18, 0x01}), {"ok", 5}},
        // Passed on as it came: judging it is the worker's part.
        {"another status", Bytes({0x0A, 0x02, 'O', 'K', 0x10, 0x05}), {"OK", 5}},
        {"not a message", "http request failed. Reason: ", {"", 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logs_.ParseServerResponse(c.answer), c.expected) << c.name;
        EXPECT_EQ(metrics_.ParseServerResponse(c.answer), c.expected) << c.name;
    }
}

TEST_F(TelemetryProtobufLinkTest, LossRecordsAnnounceTheCount) {
    ::telemetry::StoreLogRecords logBatch;
    ::telemetry::LogData record;
    record.set_level(::telemetry::LogDataLevelInfo);
    record.set_timestamp("t");
    record.set_channel("c");
    record.set_message("m");
    logs_.BatchMessage(&record, &logBatch);
    // The same record is batched twice and both entries serialise alike, so batching leaves the
    // caller's record unchanged.
    logs_.BatchMessage(&record, &logBatch);
    // Seven lost messages make one record that names the count, not seven records, so the batch
    // grows from two to three.
    logs_.BatchLostMessages(7, &logBatch);
    ASSERT_EQ(logBatch.records_size(), 3);
    EXPECT_EQ(logBatch.records(0).SerializeAsString(), logBatch.records(1).SerializeAsString());
    const auto& loss = logBatch.records(2);
    // Always six fraction digits, unlike the sink's records; nothing but the four required fields.
    EXPECT_EQ(DecodeRaw(loss.SerializeAsString()),
              std::string("1: 3\n2: \"") + kNow + "\"\n3: \"telemetry\"\n4: \"Deleted [7] records\"\n");

    ::telemetry::SubmitMetricRecords metricBatch;
    // The batch is still empty, so there is no earlier record to take ids from, and both ids stay
    // absent. Environment, source and version come from the link's constructor arguments.
    metrics_.BatchLostMessages(2, &metricBatch);
    ASSERT_EQ(metricBatch.records_size(), 1);
    const auto& first = metricBatch.records(0);
    EXPECT_EQ(first.metrictype(), ::telemetry::MetricDropped);
    EXPECT_EQ(first.value().uint64value(), 2u);
    EXPECT_FALSE(first.has_sessionid());
    EXPECT_FALSE(first.has_streamid());
    EXPECT_EQ(first.environment(), "wss://example.com");
    EXPECT_EQ(first.source(), "app/Linux/6.1");
    EXPECT_EQ(first.version(), "1.2.3");
    EXPECT_FALSE(first.has_resource());
    EXPECT_TRUE(first.IsInitialized());

    // The ids of the batch's last record: its session id, and an empty stream id that is present.
    ::telemetry::MetricData withSession = first;
    withSession.set_sessionid("one-session");
    withSession.clear_streamid();
    metrics_.BatchMessage(&withSession, &metricBatch);
    // The batch now holds the first loss, the record with the session, and this second loss. Its
    // ids come from the record just before it, so the order of the two calls decides which session
    // the loss is charged to.
    metrics_.BatchLostMessages(3, &metricBatch);
    ASSERT_EQ(metricBatch.records_size(), 3);
    const auto& second = metricBatch.records(2);
    EXPECT_EQ(second.sessionid(), "one-session");
    EXPECT_TRUE(second.has_streamid());
    EXPECT_EQ(second.streamid(), "");
    EXPECT_EQ(second.value().uint64value(), 3u);

    std::ostringstream printed;
    logs_.Print(&printed);
    printed << " ";
    metrics_.Print(&printed);
    EXPECT_EQ(printed.str(), "TelemetryLogDataProtobufLink TelemetryMetricsDataProtobufLink");
}

}  // namespace
}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
